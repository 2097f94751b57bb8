// The library's own Chinese texts, as the GBK bytes that cross its boundary.
// Sources stay UTF-8; each text's UTF-8 form is in the comment beside it.
#ifndef CLIENT_TEXTS_H_
#define CLIENT_TEXTS_H_

namespace melvane {
namespace texts {

// Details the library puts into the agent's error detail.
constexpr char kUnrecognisedFlag[] = "Can't recognize the returned flag";
constexpr char kWhileQuerySettledOrder[] = "While QuerySettledOrder";
constexpr char kWhileQueryUnsettledOrder[] = "While QueryUnsettledOrder";
constexpr char kWhileQueryRefund[] = "While QueryRefund";
constexpr char kWhileSettleOrCancel[] = "While Settle or cancel Order";
constexpr char kNotLoggedInWhileSingleOrder[] = "Not login yet While QuerySingleOrder";
// What a call that ran out of memory leaves.
constexpr char kOutOfMemory[] = "Out of memory";

// "Windows 通信端口初始化失败。"
constexpr char kSocketStartupFailed[] =
    "Windows \xcd\xa8\xd0\xc5\xb6\xcb\xbf\xda\xb3\xf5\xca\xbc\xbb\xaf\xca\xa7\xb0\xdc\xa1\xa3";
// "记录数范围为1-500"
constexpr char kPageSizeRange[] =
    "\xbc\xc7\xc2\xbc\xca\xfd\xb7\xb6\xce\xa7\xce\xaa"
    "1-500";
// "服务器返回数据不合法"
constexpr char kPageAnswerInvalid[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xb7\xb5\xbb\xd8\xca\xfd\xbe\xdd\xb2\xbb\xba\xcf\xb7\xa8";
// "服务器返回数据长度错误"
constexpr char kPageAnswerTooShort[] =
    "\xb7\xfe\xce\xf1\xc6\xf7\xb7\xb5\xbb\xd8\xca\xfd\xbe\xdd\xb3\xa4\xb6\xc8\xb4\xed\xce\xf3";

}  // namespace texts
}  // namespace melvane

#endif  // CLIENT_TEXTS_H_
