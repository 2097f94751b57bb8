/*
 * Holds the sample as adjacent literals joined into one string; Msg is spelled in hex escapes, so
 * the source file's own encoding cannot alter its GBK bytes.
 */
#include "tools/common/sample_notification.h"

namespace tools {

const char kSampleNotification[] =
    "Succeed=Y&BillNo=000000&Amount=12.00&Date=20001221&Msg="
    "\xb8\xb6\xbf\xee\xc7\xeb\xc7\xf3\xd2\xd1\xb1\xbb\xd2\xf8\xd0\xd0\xbd\xd3\xca\xdc."
    "&Signature="
    "26|135|80|183|211|154|186|131|249|29|34|227|209|112|180|215|162|94|238|75|97|254|51|106|"
    "116|222|135|59|197|8|76|218|225|188|2|206|234|217|33|10|64|189|224|188|234|7|210|222|"
    "171|24|182|111|158|233|52|77|158|151|186|217|70|45|55|92|";

}  // namespace tools
