// What every command of the stand-in payment server shares: its texts, the
// grammar of its answers and the reading of a request's fields.
#ifndef SANDBOX_PAYMENT_SERVER_PROTOCOL_H_
#define SANDBOX_PAYMENT_SERVER_PROTOCOL_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {
namespace protocol {

// The server's own texts, in GBK.
// "商户号或密码错误"
inline constexpr char kBadLogon[] =
    "\xc9\xcc\xbb\xa7\xba\xc5\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3";
// "会话无效"
inline constexpr char kBadSession[] = "\xbb\xe1\xbb\xb0\xce\xde\xd0\xa7";
// "分行号错误"
inline constexpr char kBadBranch[] = "\xb7\xd6\xd0\xd0\xba\xc5\xb4\xed\xce\xf3";
// "订单不存在"
inline constexpr char kNoSuchOrder[] = "\xb6\xa9\xb5\xa5\xb2\xbb\xb4\xe6\xd4\xda";
// "订单状态不允许此操作"
inline constexpr char kWrongState[] =
    "\xb6\xa9\xb5\xa5\xd7\xb4\xcc\xac\xb2\xbb\xd4\xca\xd0\xed\xb4\xcb\xb2\xd9\xd7\xf7";
// "金额无效"
inline constexpr char kBadAmount[] = "\xbd\xf0\xb6\xee\xce\xde\xd0\xa7";
// "校验码错误"
inline constexpr char kBadVCode[] = "\xd0\xa3\xd1\xe9\xc2\xeb\xb4\xed\xce\xf3";
// "退款金额超过可退金额"
inline constexpr char kRefundTooLarge[] =
    "\xcd\xcb\xbf\xee\xbd\xf0\xb6\xee\xb3\xac\xb9\xfd\xbf\xc9\xcd\xcb\xbd\xf0\xb6\xee";
// "查询位置无效"
inline constexpr char kBadPosition[] = "\xb2\xe9\xd1\xaf\xce\xbb\xd6\xc3\xce\xde\xd0\xa7";
// "请求参数不完整"
inline constexpr char kMissingField[] = "\xc7\xeb\xc7\xf3\xb2\xce\xca\xfd\xb2\xbb\xcd\xea\xd5\xfb";
// "未知命令"
inline constexpr char kUnknownCommand[] = "\xce\xb4\xd6\xaa\xc3\xfc\xc1\xee";
// "记录数无效"
inline constexpr char kBadCount[] = "\xbc\xc7\xc2\xbc\xca\xfd\xce\xde\xd0\xa7";

// Every answer is a flag, one separator character and what the flag carries;
// a refusal ends its message with a line feed.
std::string Yes(const std::string& payload);
std::string No(const std::string& message);
std::string Expired();

// Each field followed by a line feed.
std::string Lines(std::initializer_list<std::string> fields);

// The value of the request's field key; null when the request has none.
const std::string* Field(const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& key);

// %XX escapes decoded; every other byte as it came.
std::string PercentDecode(const std::string& text);

}  // namespace protocol
}  // namespace sandbox

#endif  // SANDBOX_PAYMENT_SERVER_PROTOCOL_H_
