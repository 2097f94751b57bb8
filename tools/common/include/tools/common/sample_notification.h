// The sample bank notification both test tools start with, and where its
// signature comes from.
#ifndef TOOLS_COMMON_SAMPLE_NOTIFICATION_H_
#define TOOLS_COMMON_SAMPLE_NOTIFICATION_H_

namespace tools {

// "Succeed=Y&BillNo=000000&Amount=12.00&Date=20001221&Msg=付款请求已被银行接受.
// &Signature=" and 64 signature numbers, 317 bytes of GBK. It was signed once
// with a 512-bit sample key pair made for these tools; the public half ships
// as "public.key" beside them, the private half was not kept.
extern const char kSampleNotification[];

}  // namespace tools

#endif  // TOOLS_COMMON_SAMPLE_NOTIFICATION_H_
