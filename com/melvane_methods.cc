// The 25 methods of IMelvane. Each converts its texts to GBK, then, holding
// the library lock only for that, calls one function of the client library;
// it cuts the status to 16 bits and, for a query that succeeded, turns the
// result buffer into a string variant and gives the buffer back, with the
// lock released. A failed query leaves the caller's variant as it was. The
// methods return S_OK but for want of memory: failures travel in the status.
#include "library_call.h"
#include "melvane.h"
#include "melvane_class.h"

using varnel::AnsiText;
using varnel::Guarded;
using varnel::LibraryLock;
using varnel::Locked;
using varnel::ResultBuffer;
using varnel::Status;

namespace {

constexpr auto kNull = varnel::NullBstr::kNullText;
constexpr auto kEmpty = varnel::NullBstr::kEmptyText;

// The end of every query: the status, and the text on success.
HRESULT QueryResult(int status, const ResultBuffer& buffer, VARIANT* out, SHORT* nStatus) {
  *nStatus = Status(status);
  return status == 0 ? varnel::StoreText(buffer.get(), out) : S_OK;
}

}  // namespace

HRESULT CMelvane::exGetLastErr(SHORT isNo, BSTR* pErr) {
  return Guarded([&] {
    // The text is the library's and changes with its next call: copied under the lock.
    const std::string text = Locked([&] { return std::string(GetLastErr(isNo)); });
    *pErr = varnel::NewBstr(text.c_str());
    return S_OK;
  });
}

HRESULT CMelvane::exCancelOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText coNo(pszCoNo, kNull), billNo(pszBillNo, kNull), refNo(pszRefNo, kNull);
    const LibraryLock lock;
    *nStatus = Status(CancelOrder(coNo, billNo, refNo));
    return S_OK;
  });
}

HRESULT CMelvane::exCheckInfoFromBank(BSTR pszPublickeyFilePath, BSTR pszMsg, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText path(pszPublickeyFilePath, kNull), message(pszMsg, kNull);
    const LibraryLock lock;
    *nStatus = Status(CheckInfoFromBank(path, message));
    return S_OK;
  });
}

HRESULT CMelvane::exLoginC(BSTR pszBranchID, BSTR pszCoNo, BSTR pszPwd, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText branchId(pszBranchID, kNull), coNo(pszCoNo, kNull), pwd(pszPwd, kNull);
    const LibraryLock lock;
    *nStatus = Status(LoginC(branchId, coNo, pwd));
    return S_OK;
  });
}

HRESULT CMelvane::exLogout(SHORT* nStatus) {
  return Guarded([&] {
    const LibraryLock lock;
    *nStatus = Status(Logout());
    return S_OK;
  });
}

HRESULT CMelvane::exQuerySettledOrder(BSTR pszBeginDate, BSTR pszEndDate, VARIANT* ppszBuf,
                                      SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText begin(pszBeginDate, kEmpty), end(pszEndDate, kEmpty);
    ResultBuffer buffer;
    const int status = Locked([&] { return QuerySettledOrder(begin, end, buffer.Out()); });
    return QueryResult(status, buffer, ppszBuf, nStatus);
  });
}

HRESULT CMelvane::exQueryUnsettledOrder(VARIANT* ppszBuf, SHORT* nStatus) {
  return Guarded([&] {
    ResultBuffer buffer;
    const int status = Locked([&] { return QueryUnsettledOrder(buffer.Out()); });
    return QueryResult(status, buffer, ppszBuf, nStatus);
  });
}

HRESULT CMelvane::exSetOptions(BSTR pszHttpServer, BSTR pszProxyIP, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText server(pszHttpServer, kNull), proxy(pszProxyIP, kNull);
    const LibraryLock lock;
    // The component keeps no settings: the port is always the secure one.
    *nStatus = Status(SetOptions(server, "443", proxy));
    return S_OK;
  });
}

HRESULT CMelvane::exSettleOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText coNo(pszCoNo, kNull), billNo(pszBillNo, kNull), refNo(pszRefNo, kNull);
    const LibraryLock lock;
    *nStatus = Status(SettleOrder(coNo, billNo, refNo));
    return S_OK;
  });
}

HRESULT CMelvane::exSettlePartOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, BSTR pszPartAmount,
                                    SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText coNo(pszCoNo, kNull), billNo(pszBillNo, kNull), refNo(pszRefNo, kNull),
        amount(pszPartAmount, kNull);
    const LibraryLock lock;
    *nStatus = Status(SettlePartOrder(coNo, billNo, refNo, amount));
    return S_OK;
  });
}

HRESULT CMelvane::exPageReset() {
  const LibraryLock lock;
  PageReset();
  return S_OK;
}

HRESULT CMelvane::exQueryUnsettledOrderByPage(INT count, VARIANT* buffer, SHORT* nStatus) {
  return Guarded([&] {
    ResultBuffer page;
    const int status = Locked([&] { return QueryUnsettledOrderByPage(count, page.Out()); });
    return QueryResult(status, page, buffer, nStatus);
  });
}

HRESULT CMelvane::exQuerySettledOrderByPage(BSTR startDate, BSTR endDate, INT count,
                                            VARIANT* buffer, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText begin(startDate, kEmpty), end(endDate, kEmpty);
    ResultBuffer page;
    const int status =
        Locked([&] { return QuerySettledOrderByPage(begin, end, count, page.Out()); });
    return QueryResult(status, page, buffer, nStatus);
  });
}

HRESULT CMelvane::exQueryTransactByPage(BSTR inDate, INT count, VARIANT* buffer, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText date(inDate, kEmpty);
    ResultBuffer page;
    const int status = Locked([&] { return QueryTransactByPage(date, count, page.Out()); });
    return QueryResult(status, page, buffer, nStatus);
  });
}

HRESULT CMelvane::exHasNextPage(SHORT* hasNextPage) {
  const LibraryLock lock;
  *hasNextPage = Status(HasNextPage());
  return S_OK;
}

HRESULT CMelvane::exQueryTransact(BSTR inDate, VARIANT* buffer, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText date(inDate, kEmpty);
    ResultBuffer result;
    const int status = Locked([&] { return QueryTransact(date, result.Out()); });
    return QueryResult(status, result, buffer, nStatus);
  });
}

HRESULT CMelvane::exGenMerchantCode(BSTR bKey, BSTR bDate, BSTR bBranchID, BSTR bCono, BSTR bBillno,
                                    BSTR bAmount, BSTR bMerchantPara, BSTR bMerchantUrl,
                                    BSTR bPayer, BSTR bPayee, BSTR bIP, BSTR bGoodType,
                                    BSTR bReserved, VARIANT* bMerchantCode) {
  return Guarded([&] {
    // The library reads all thirteen texts: a null one is the empty text.
    const AnsiText key(bKey, kEmpty), date(bDate, kEmpty), branchId(bBranchID, kEmpty),
        coNo(bCono, kEmpty), billNo(bBillno, kEmpty), amount(bAmount, kEmpty),
        merchantPara(bMerchantPara, kEmpty), merchantUrl(bMerchantUrl, kEmpty),
        payer(bPayer, kEmpty), payee(bPayee, kEmpty), clientIp(bIP, kEmpty),
        goodsType(bGoodType, kEmpty), reserved(bReserved, kEmpty);
    const ResultBuffer code(Locked([&] {
      return GenMerchantCode(key, date, branchId, coNo, billNo, amount, merchantPara, merchantUrl,
                             payer, payee, clientIp, goodsType, reserved, nullptr);
    }));
    return varnel::StoreText(code.get(), bMerchantCode);
  });
}

HRESULT CMelvane::exCheckSignatureFromBank(BSTR pszPublickeyFilePath, BSTR pszData,
                                           BSTR pszSignature, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText path(pszPublickeyFilePath, kNull), data(pszData, kNull),
        signature(pszSignature, kNull);
    const LibraryLock lock;
    *nStatus = Status(CheckSignatureFromBank(path, data, signature));
    return S_OK;
  });
}

HRESULT CMelvane::exQuerySingleOrder(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                     SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText date(pszDate, kEmpty), billNo(pszBillNo, kEmpty);
    ResultBuffer buffer;
    const int status = Locked([&] { return QuerySingleOrder(date, billNo, buffer.Out()); });
    return QueryResult(status, buffer, ppszBuf, nStatus);
  });
}

HRESULT CMelvane::exQuerySettledOrderBySettleDate(BSTR strBeginDate, BSTR strEndDate, VARIANT* pBuf,
                                                  SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText begin(strBeginDate, kEmpty), end(strEndDate, kEmpty);
    ResultBuffer buffer;
    const int status =
        Locked([&] { return QuerySettledOrderBySettleDate(begin, end, buffer.Out()); });
    return QueryResult(status, buffer, pBuf, nStatus);
  });
}

HRESULT CMelvane::exQuerySettledOrderBySettleDateByPage(BSTR strBeginDate, BSTR strEndDate,
                                                        INT iCount, VARIANT* pBuf, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText begin(strBeginDate, kEmpty), end(strEndDate, kEmpty);
    ResultBuffer page;
    const int status =
        Locked([&] { return QuerySettledOrderBySettleDateByPage(begin, end, iCount, page.Out()); });
    return QueryResult(status, page, pBuf, nStatus);
  });
}

HRESULT CMelvane::exQueryRefund(BSTR bstrBeginDate, BSTR bstrEndDate, VARIANT* pBuf,
                                SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText begin(bstrBeginDate, kEmpty), end(bstrEndDate, kEmpty);
    ResultBuffer buffer;
    const int status = Locked([&] { return QueryRefund(begin, end, buffer.Out()); });
    return QueryResult(status, buffer, pBuf, nStatus);
  });
}

HRESULT CMelvane::exQueryRefundByPage(BSTR bstrBeginDate, BSTR bstrEndDate, INT iCount,
                                      VARIANT* pBuf, SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText begin(bstrBeginDate, kEmpty), end(bstrEndDate, kEmpty);
    ResultBuffer page;
    const int status = Locked([&] { return QueryRefundByPage(begin, end, iCount, page.Out()); });
    return QueryResult(status, page, pBuf, nStatus);
  });
}

HRESULT CMelvane::exQuerySingleOrderSpecial(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                            SHORT* nStatus) {
  return Guarded([&] {
    const AnsiText date(pszDate, kEmpty), billNo(pszBillNo, kEmpty);
    ResultBuffer buffer;
    const int status = Locked([&] { return QuerySingleOrderSpecial(date, billNo, buffer.Out()); });
    return QueryResult(status, buffer, ppszBuf, nStatus);
  });
}

HRESULT CMelvane::exRefundOrder(BSTR bstrDate, BSTR bstrBillNo, BSTR bstrAmount, BSTR bstrDesc,
                                BSTR bstrKey, SHORT* nStatus) {
  return Guarded([&] {
    // The library reads all five texts: a null one is the empty text.
    const AnsiText date(bstrDate, kEmpty), billNo(bstrBillNo, kEmpty), amount(bstrAmount, kEmpty),
        desc(bstrDesc, kEmpty), key(bstrKey, kEmpty);
    const LibraryLock lock;
    *nStatus = Status(RefundOrder(date, billNo, amount, desc, key));
    return S_OK;
  });
}
