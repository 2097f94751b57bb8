// The 25 methods of IMelvane. Each converts its texts to GBK, then, holding
// the library lock only for that, calls one function of the client library;
// it cuts the status to 16 bits and, for a query that succeeded, turns the
// result buffer into a string variant and gives the buffer back, with the
// lock released. A failed query leaves the caller's variant as it was. The
// methods return S_OK but for want of memory: failures travel in the status.
#include <tuple>

#include "library_call.h"
#include "melvane.h"
#include "melvane_class.h"

using varnel::AnsiText;
using varnel::Guarded;
using varnel::LibraryLock;
using varnel::Locked;
using varnel::NullBstr;
using varnel::ResultBuffer;
using varnel::Status;

namespace {

constexpr auto kNull = NullBstr::kNullText;
constexpr auto kEmpty = NullBstr::kEmptyText;

// An argument as the library takes it: a text in GBK, a count as it is.
AnsiText LibraryArgument(BSTR text, NullBstr null) { return AnsiText(text, null); }
int LibraryArgument(INT count, NullBstr) { return count; }

// The arguments converted, before the lock is taken.
template <class... Given>
auto LibraryArguments(NullBstr null, Given... given) {
  return std::tuple<decltype(LibraryArgument(given, null))...>(LibraryArgument(given, null)...);
}

// A method that gives the export's status: function called with the
// arguments, a null text becoming what null says.
template <class Export, class... Given>
HRESULT StatusMethod(SHORT* status, NullBstr null, Export function, Given... given) {
  return Guarded([&] {
    const auto arguments = LibraryArguments(null, given...);
    *status = Status(Locked(
        [&] { return std::apply([&](const auto&... a) { return function(a...); }, arguments); }));
    return S_OK;
  });
}

// A query: function called with the arguments (a null text is the empty
// one) and a result buffer last; on success the buffer's text goes to out.
template <class Export, class... Given>
HRESULT QueryMethod(VARIANT* out, SHORT* status, Export function, Given... given) {
  return Guarded([&] {
    const auto arguments = LibraryArguments(kEmpty, given...);
    ResultBuffer buffer;
    const int result = Locked([&] {
      return std::apply([&](const auto&... a) { return function(a..., buffer.Out()); }, arguments);
    });
    *status = Status(result);
    return result == 0 ? varnel::StoreText(buffer.get(), out) : S_OK;
  });
}

// SetOptions with the secure port: the component keeps no settings.
int SetOptionsOn443(const char* server, const char* proxy) {
  return SetOptions(server, "443", proxy);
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
  return StatusMethod(nStatus, kNull, CancelOrder, pszCoNo, pszBillNo, pszRefNo);
}

HRESULT CMelvane::exCheckInfoFromBank(BSTR pszPublickeyFilePath, BSTR pszMsg, SHORT* nStatus) {
  return StatusMethod(nStatus, kNull, CheckInfoFromBank, pszPublickeyFilePath, pszMsg);
}

HRESULT CMelvane::exLoginC(BSTR pszBranchID, BSTR pszCoNo, BSTR pszPwd, SHORT* nStatus) {
  return StatusMethod(nStatus, kNull, LoginC, pszBranchID, pszCoNo, pszPwd);
}

HRESULT CMelvane::exLogout(SHORT* nStatus) { return StatusMethod(nStatus, kNull, Logout); }

HRESULT CMelvane::exQuerySettledOrder(BSTR pszBeginDate, BSTR pszEndDate, VARIANT* ppszBuf,
                                      SHORT* nStatus) {
  return QueryMethod(ppszBuf, nStatus, QuerySettledOrder, pszBeginDate, pszEndDate);
}

HRESULT CMelvane::exQueryUnsettledOrder(VARIANT* ppszBuf, SHORT* nStatus) {
  return QueryMethod(ppszBuf, nStatus, QueryUnsettledOrder);
}

HRESULT CMelvane::exSetOptions(BSTR pszHttpServer, BSTR pszProxyIP, SHORT* nStatus) {
  return StatusMethod(nStatus, kNull, SetOptionsOn443, pszHttpServer, pszProxyIP);
}

HRESULT CMelvane::exSettleOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, SHORT* nStatus) {
  return StatusMethod(nStatus, kNull, SettleOrder, pszCoNo, pszBillNo, pszRefNo);
}

HRESULT CMelvane::exSettlePartOrder(BSTR pszCoNo, BSTR pszBillNo, BSTR pszRefNo, BSTR pszPartAmount,
                                    SHORT* nStatus) {
  return StatusMethod(nStatus, kNull, SettlePartOrder, pszCoNo, pszBillNo, pszRefNo, pszPartAmount);
}

HRESULT CMelvane::exPageReset() {
  const LibraryLock lock;
  PageReset();
  return S_OK;
}

HRESULT CMelvane::exQueryUnsettledOrderByPage(INT count, VARIANT* buffer, SHORT* nStatus) {
  return QueryMethod(buffer, nStatus, QueryUnsettledOrderByPage, count);
}

HRESULT CMelvane::exQuerySettledOrderByPage(BSTR startDate, BSTR endDate, INT count,
                                            VARIANT* buffer, SHORT* nStatus) {
  return QueryMethod(buffer, nStatus, QuerySettledOrderByPage, startDate, endDate, count);
}

HRESULT CMelvane::exQueryTransactByPage(BSTR inDate, INT count, VARIANT* buffer, SHORT* nStatus) {
  return QueryMethod(buffer, nStatus, QueryTransactByPage, inDate, count);
}

HRESULT CMelvane::exHasNextPage(SHORT* hasNextPage) {
  return StatusMethod(hasNextPage, kNull, HasNextPage);
}

HRESULT CMelvane::exQueryTransact(BSTR inDate, VARIANT* buffer, SHORT* nStatus) {
  return QueryMethod(buffer, nStatus, QueryTransact, inDate);
}

HRESULT CMelvane::exGenMerchantCode(BSTR bKey, BSTR bDate, BSTR bBranchID, BSTR bCono, BSTR bBillno,
                                    BSTR bAmount, BSTR bMerchantPara, BSTR bMerchantUrl,
                                    BSTR bPayer, BSTR bPayee, BSTR bIP, BSTR bGoodType,
                                    BSTR bReserved, VARIANT* bMerchantCode) {
  return Guarded([&] {
    // The library reads all thirteen texts: a null one is the empty text.
    const auto arguments =
        LibraryArguments(kEmpty, bKey, bDate, bBranchID, bCono, bBillno, bAmount, bMerchantPara,
                         bMerchantUrl, bPayer, bPayee, bIP, bGoodType, bReserved);
    const ResultBuffer code(Locked([&] {
      return std::apply([](const auto&... a) { return GenMerchantCode(a..., nullptr); }, arguments);
    }));
    return varnel::StoreText(code.get(), bMerchantCode);
  });
}

HRESULT CMelvane::exCheckSignatureFromBank(BSTR pszPublickeyFilePath, BSTR pszData,
                                           BSTR pszSignature, SHORT* nStatus) {
  return StatusMethod(nStatus, kNull, CheckSignatureFromBank, pszPublickeyFilePath, pszData,
                      pszSignature);
}

HRESULT CMelvane::exQuerySingleOrder(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                     SHORT* nStatus) {
  return QueryMethod(ppszBuf, nStatus, QuerySingleOrder, pszDate, pszBillNo);
}

HRESULT CMelvane::exQuerySettledOrderBySettleDate(BSTR strBeginDate, BSTR strEndDate, VARIANT* pBuf,
                                                  SHORT* nStatus) {
  return QueryMethod(pBuf, nStatus, QuerySettledOrderBySettleDate, strBeginDate, strEndDate);
}

HRESULT CMelvane::exQuerySettledOrderBySettleDateByPage(BSTR strBeginDate, BSTR strEndDate,
                                                        INT iCount, VARIANT* pBuf, SHORT* nStatus) {
  return QueryMethod(pBuf, nStatus, QuerySettledOrderBySettleDateByPage, strBeginDate, strEndDate,
                     iCount);
}

HRESULT CMelvane::exQueryRefund(BSTR bstrBeginDate, BSTR bstrEndDate, VARIANT* pBuf,
                                SHORT* nStatus) {
  return QueryMethod(pBuf, nStatus, QueryRefund, bstrBeginDate, bstrEndDate);
}

HRESULT CMelvane::exQueryRefundByPage(BSTR bstrBeginDate, BSTR bstrEndDate, INT iCount,
                                      VARIANT* pBuf, SHORT* nStatus) {
  return QueryMethod(pBuf, nStatus, QueryRefundByPage, bstrBeginDate, bstrEndDate, iCount);
}

HRESULT CMelvane::exQuerySingleOrderSpecial(BSTR pszDate, BSTR pszBillNo, VARIANT* ppszBuf,
                                            SHORT* nStatus) {
  return QueryMethod(ppszBuf, nStatus, QuerySingleOrderSpecial, pszDate, pszBillNo);
}

HRESULT CMelvane::exRefundOrder(BSTR bstrDate, BSTR bstrBillNo, BSTR bstrAmount, BSTR bstrDesc,
                                BSTR bstrKey, SHORT* nStatus) {
  // The library reads all five texts: a null one is the empty text.
  return StatusMethod(nStatus, kEmpty, RefundOrder, bstrDate, bstrBillNo, bstrAmount, bstrDesc,
                      bstrKey);
}
