// varnel.h - the automation component Varnel: its class Melvane and the dual
// interface IMelvane, for programs that call it early-bound.
//
// A program creates the object through the component runtime
// (platform/com/activation.h), by the ProgID "Varnel.Melvane" or
// "Varnel.Melvane.1" or by CLSID_Melvane, once the component has registered
// itself (com::RegisterServer). Scripting hosts reach the same methods
// late-bound, by name through IDispatch.
//
// Every method returns S_OK; the client library's status travels in the
// short result (0 success, 1 to 17 a failure that exGetLastErr turns into its
// text). Texts are converted from and to GBK for the library. A query's
// result text goes into its VARIANT (a string) only when its status is 0.
#ifndef VARNEL_H_
#define VARNEL_H_

#include "platform/com/dispatch.h"

inline constexpr CLSID CLSID_Melvane = {
    0xBD3BEDC1, 0x79A7, 0x4F27, {0xA8, 0xC6, 0xBD, 0x1A, 0x0D, 0x4D, 0x17, 0x14}};
inline constexpr IID IID_IMelvane = {
    0x6746B8FF, 0xFDB0, 0x498D, {0x96, 0x3A, 0x1F, 0xC4, 0xF0, 0x50, 0xD3, 0x89}};
inline constexpr GUID LIBID_VARNELLib = {
    0x01425C4C, 0x090B, 0x468F, {0xBE, 0x94, 0xFE, 0x78, 0x1D, 0x77, 0x1D, 0x82}};

// The methods in the order of the interface, dispatch identifiers 1 to 25.
class IMelvane : public IDispatch {
 public:
  // The message of a status code and the last error detail.
  virtual HRESULT exGetLastErr(SHORT isNo, BSTR* pErr) = 0;
  virtual HRESULT exCancelOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) = 0;
  virtual HRESULT exCheckInfoFromBank(BSTR pszPublickeyFilePath, BSTR pszMsg, SHORT* nStatus) = 0;
  virtual HRESULT exLoginC(BSTR pszBranchID, BSTR pszCoNo, BSTR pszPwd, SHORT* nStatus) = 0;
  virtual HRESULT exLogout(SHORT* nStatus) = 0;
  virtual HRESULT exQuerySettledOrder(BSTR pszBeginDate, BSTR pszEndDate, VARIANT* ppszBuf,
                                      SHORT* nStatus) = 0;
  virtual HRESULT exQueryUnsettledOrder(VARIANT* ppszBuf, SHORT* nStatus) = 0;
  // The server host and proxy (a null proxy keeps the one set before); the port is always 443.
  virtual HRESULT exSetOptions(BSTR pszHttpServer, BSTR pszProxyIP, SHORT* nStatus) = 0;
  virtual HRESULT exSettleOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) = 0;
  virtual HRESULT exSettlePartOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, BSTR pszPartAmount,
                                    SHORT* nStatus) = 0;
  virtual HRESULT exPageReset() = 0;
  virtual HRESULT exQueryUnsettledOrderByPage(INT count, VARIANT* buffer, SHORT* nStatus) = 0;
  virtual HRESULT exQuerySettledOrderByPage(BSTR startDate, BSTR endDate, INT count,
                                            VARIANT* buffer, SHORT* nStatus) = 0;
  virtual HRESULT exQueryTransactByPage(BSTR inDate, INT count, VARIANT* buffer,
                                        SHORT* nStatus) = 0;
  // 1 while more pages follow, else 0.
  virtual HRESULT exHasNextPage(SHORT* hasNextPage) = 0;
  virtual HRESULT exQueryTransact(BSTR inDate, VARIANT* buffer, SHORT* nStatus) = 0;
  // A merchant code in a string variant (a null string when none can be made).
  virtual HRESULT exGenMerchantCode(BSTR bKey, BSTR bDate, BSTR bBranchID, BSTR bCono, BSTR bBillno,
                                    BSTR bAmount, BSTR bMerchantPara, BSTR bMerchantUrl,
                                    BSTR bPayer, BSTR bPayee, BSTR bIP, BSTR bGoodType,
                                    BSTR bReserved, VARIANT* bMerchantCode) = 0;
  virtual HRESULT exCheckSignatureFromBank(BSTR pszPublickeyFilePath, BSTR pszData,
                                           BSTR pszSignature, SHORT* nStatus) = 0;
  virtual HRESULT exQuerySingleOrder(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                     SHORT* nStatus) = 0;
  virtual HRESULT exQuerySettledOrderBySettleDate(BSTR strBeginDate, BSTR strEndDate, VARIANT* pBuf,
                                                  SHORT* nStatus) = 0;
  virtual HRESULT exQuerySettledOrderBySettleDateByPage(BSTR strBeginDate, BSTR strEndDate,
                                                        INT iCount, VARIANT* pBuf,
                                                        SHORT* nStatus) = 0;
  virtual HRESULT exQueryRefund(BSTR bstrBeginDate, BSTR bstrEndDate, VARIANT* pBuf,
                                SHORT* nStatus) = 0;
  virtual HRESULT exQueryRefundByPage(BSTR bstrBeginDate, BSTR bstrEndDate, INT iCount,
                                      VARIANT* pBuf, SHORT* nStatus) = 0;
  virtual HRESULT exQuerySingleOrderSpecial(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                            SHORT* nStatus) = 0;
  virtual HRESULT exRefundOrder(BSTR bstrDate, BSTR bstrBillNo, BSTR bstrAmount, BSTR bstrDesc,
                                BSTR bstrKey, SHORT* nStatus) = 0;

 protected:
  ~IMelvane() = default;
};

#endif  // VARNEL_H_
