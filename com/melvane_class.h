// CMelvane: the component's one class. Its objects keep nothing of their
// own; every method converts its arguments, calls one function of the client
// library and converts the result back, so all objects share the library's
// one logon, paging state and error text.
#ifndef COM_MELVANE_CLASS_H_
#define COM_MELVANE_CLASS_H_

#include "platform/com/dispatch_impl.h"
#include "platform/com/object.h"
#include "varnel.h"

// The registration script among the component's resources.
constexpr int IDR_MELVANE = 102;

class CMelvane : public com::DispatchImpl<IMelvane, &IID_IMelvane, &LIBID_VARNELLib, 1, 0>,
                 public ISupportErrorInfo,
                 public com::ObjectRoot {
 public:
  // Writes or removes the class's keys: the registration script.
  static HRESULT UpdateRegistry(bool doRegister);

  // The class's interfaces, in this order: IDispatch, IMelvane, ISupportErrorInfo.
  HRESULT InternalQueryInterface(const IID& iid, void** object);

  // S_OK for IMelvane, else S_FALSE. The methods set no error objects.
  HRESULT InterfaceSupportsErrorInfo(const IID& iid) override;

  HRESULT exGetLastErr(SHORT isNo, BSTR* pErr) override;
  HRESULT exCancelOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) override;
  HRESULT exCheckInfoFromBank(BSTR pszPublickeyFilePath, BSTR pszMsg, SHORT* nStatus) override;
  HRESULT exLoginC(BSTR pszBranchID, BSTR pszCoNo, BSTR pszPwd, SHORT* nStatus) override;
  HRESULT exLogout(SHORT* nStatus) override;
  HRESULT exQuerySettledOrder(BSTR pszBeginDate, BSTR pszEndDate, VARIANT* ppszBuf,
                              SHORT* nStatus) override;
  HRESULT exQueryUnsettledOrder(VARIANT* ppszBuf, SHORT* nStatus) override;
  HRESULT exSetOptions(BSTR pszHttpServer, BSTR pszProxyIP, SHORT* nStatus) override;
  HRESULT exSettleOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) override;
  HRESULT exSettlePartOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, BSTR pszPartAmount,
                            SHORT* nStatus) override;
  HRESULT exPageReset() override;
  HRESULT exQueryUnsettledOrderByPage(INT count, VARIANT* buffer, SHORT* nStatus) override;
  HRESULT exQuerySettledOrderByPage(BSTR startDate, BSTR endDate, INT count, VARIANT* buffer,
                                    SHORT* nStatus) override;
  HRESULT exQueryTransactByPage(BSTR inDate, INT count, VARIANT* buffer, SHORT* nStatus) override;
  HRESULT exHasNextPage(SHORT* hasNextPage) override;
  HRESULT exQueryTransact(BSTR inDate, VARIANT* buffer, SHORT* nStatus) override;
  HRESULT exGenMerchantCode(BSTR bKey, BSTR bDate, BSTR bBranchID, BSTR bCono, BSTR bBillno,
                            BSTR bAmount, BSTR bMerchantPara, BSTR bMerchantUrl, BSTR bPayer,
                            BSTR bPayee, BSTR bIP, BSTR bGoodType, BSTR bReserved,
                            VARIANT* bMerchantCode) override;
  HRESULT exCheckSignatureFromBank(BSTR pszPublickeyFilePath, BSTR pszData, BSTR pszSignature,
                                   SHORT* nStatus) override;
  HRESULT exQuerySingleOrder(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                             SHORT* nStatus) override;
  HRESULT exQuerySettledOrderBySettleDate(BSTR strBeginDate, BSTR strEndDate, VARIANT* pBuf,
                                          SHORT* nStatus) override;
  HRESULT exQuerySettledOrderBySettleDateByPage(BSTR strBeginDate, BSTR strEndDate, INT iCount,
                                                VARIANT* pBuf, SHORT* nStatus) override;
  HRESULT exQueryRefund(BSTR bstrBeginDate, BSTR bstrEndDate, VARIANT* pBuf,
                        SHORT* nStatus) override;
  HRESULT exQueryRefundByPage(BSTR bstrBeginDate, BSTR bstrEndDate, INT iCount, VARIANT* pBuf,
                              SHORT* nStatus) override;
  HRESULT exQuerySingleOrderSpecial(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                    SHORT* nStatus) override;
  HRESULT exRefundOrder(BSTR bstrDate, BSTR bstrBillNo, BSTR bstrAmount, BSTR bstrDesc,
                        BSTR bstrKey, SHORT* nStatus) override;

 protected:
  // Objects are made as com::Object<CMelvane> by the class object.
  CMelvane() = default;
  ~CMelvane() = default;
};

#endif  // COM_MELVANE_CLASS_H_
