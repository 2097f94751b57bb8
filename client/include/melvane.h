/*
 * melvane.h - the merchant client library's interface.
 *
 * The library keeps one logon with the bank's payment server per process and
 * offers it through the plain C functions below. Texts are zero-terminated
 * single-byte texts in GBK; dates are eight digits YYYYMMDD; amounts are
 * decimal texts passed on unchanged.
 *
 * Status codes: 0 is success, 1 to 17 name a failure; GetLastErr() turns a
 * code into its message. A result buffer handed out through a char** belongs
 * to the caller, who gives it back with FreeBuffer() and no other allocator.
 *
 * Null pointers: a null text or out-pointer is refused with status 6 ("Inputed
 * parameters are not correct") and nothing is sent to the server, except
 * where a function says otherwise below: GenMerchantCode then returns NULL,
 * checkMerchantCode and LoadKey 0; the port and proxy of SetOptions and the
 * part amount of SettlePartOrder have meanings of their own.
 *
 * No exception of the library reaches the caller: a call that runs out of
 * memory fails like a failed request of its kind (8 for the settled-order
 * queries, 16 for RefundOrder and so on; 17 for SetOptions and the signature
 * checks), or returns NULL or 0 where it returns no status.
 *
 * The library takes no locks: calls into it must not overlap.
 */
#ifndef MELVANE_H_
#define MELVANE_H_

#if defined(__GNUC__)
#define MELVANE_API __attribute__((visibility("default")))
#else
#define MELVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Logon and options */

/* Sets the server host, the port (NULL: "443") and the proxy (NULL: unchanged, "": none).
 * A null host gives 6. Forgets the TLS sessions and trusted authorities kept so far. */
MELVANE_API int SetOptions(const char* server, const char* port, const char* proxy);
/* Logs on with a merchant logon number and password. Already logged on: 2; then a null
 * text: 6. */
MELVANE_API int Login(const char* coNo, const char* pwd);
/* Logs on with a branch number, merchant logon number and password. Already logged on: 2;
 * then a null text: 6. */
MELVANE_API int LoginC(const char* branchId, const char* coNo, const char* pwd);
/* Ends the logon. */
MELVANE_API int Logout(void);

/* Whole-range queries: every record of the query in one result buffer (*out NULL on failure).
 * A null out or date gives 6 before anything else is done (*out NULL when out is not). */

/* Settled orders by transaction date. */
MELVANE_API int QuerySettledOrder(const char* beginDate, const char* endDate, char** out);
/* Settled orders by transaction date, with the bank's serial number. */
MELVANE_API int QuerySettledOrderSQ(const char* beginDate, const char* endDate, char** out);
/* Settled orders by settlement date. */
MELVANE_API int QuerySettledOrderBySettleDate(const char* beginDate, const char* endDate,
                                              char** out);
/* Settled orders by settlement date, with the bank's serial number. */
MELVANE_API int QuerySettledOrderBySettleDateSQ(const char* beginDate, const char* endDate,
                                                char** out);
/* Settled orders of one settlement date. */
MELVANE_API int QueryTransact(const char* date, char** out);
/* Settled orders of one settlement date, with the bank's serial number. */
MELVANE_API int QueryTransactSQ(const char* date, char** out);
/* All unsettled orders. */
MELVANE_API int QueryUnsettledOrder(char** out);
/* Refunds of a date range. */
MELVANE_API int QueryRefund(const char* beginDate, const char* endDate, char** out);

/* Single-order queries. Not logged on: 3; then a null date, bill number or out: 6. */

/* The server's answer about one order of the logged-on merchant. */
MELVANE_API int QuerySingleOrder(const char* date, const char* billNo, char** out);
/* As QuerySingleOrder, asking with the merchant number "Full". */
MELVANE_API int QuerySingleOrderSpecial(const char* date, const char* billNo, char** out);

/* Page-by-page queries: PageReset(), then one page per call while HasNextPage() is 1.
 * A null date or out gives 6 before anything else is checked; *out is untouched. */

/* Starts a new page loop: more pages, empty position. */
MELVANE_API void PageReset(void);
/* 1 while more pages follow, else 0. */
MELVANE_API int HasNextPage(void);
/* One page of settled orders by transaction date; count 1 to 500. */
MELVANE_API int QuerySettledOrderByPage(const char* beginDate, const char* endDate, int count,
                                        char** out);
/* One page of settled orders by transaction date, with the bank's serial number. */
MELVANE_API int QuerySettledOrderByPageSQ(const char* beginDate, const char* endDate, int count,
                                          char** out);
/* One page of settled orders by settlement date. */
MELVANE_API int QuerySettledOrderBySettleDateByPage(const char* beginDate, const char* endDate,
                                                    int count, char** out);
/* One page of settled orders by settlement date, with the bank's serial number. */
MELVANE_API int QuerySettledOrderBySettleDateByPageSQ(const char* beginDate, const char* endDate,
                                                      int count, char** out);
/* One page of settled orders of one settlement date. */
MELVANE_API int QueryTransactByPage(const char* date, int count, char** out);
/* One page of settled orders of one settlement date, with the bank's serial number. */
MELVANE_API int QueryTransactByPageSQ(const char* date, int count, char** out);
/* One page of unsettled orders. */
MELVANE_API int QueryUnsettledOrderByPage(int count, char** out);
/* One page of refunds; unlike the others it asks the server even after the last page. */
MELVANE_API int QueryRefundByPage(const char* beginDate, const char* endDate, int count,
                                  char** out);

/* Order operations. The settle-or-cancel functions check the logon first (3), then their
 * texts (6); RefundOrder refuses a null text with 6 and leaves the error detail alone. */

/* Settles an order. */
MELVANE_API int SettleOrder(const char* coNo, const char* billNo, const char* refNo);
/* Settles a part of an order; a part amount that reads as 0 is rejected. */
MELVANE_API int SettlePartOrder(const char* coNo, const char* billNo, const char* refNo,
                                const char* partAmount);
/* Cancels an order. */
MELVANE_API int CancelOrder(const char* coNo, const char* billNo, const char* refNo);
/* Refunds (part of) an order; the key is never sent, only a code derived from it. */
MELVANE_API int RefundOrder(const char* date, const char* billNo, const char* amount,
                            const char* desc, const char* key);

/* Signature checks of the bank's texts; a null text gives 6. They never change the error
 * detail. */

/* Checks a whole bank notification against the bank's public key file. */
MELVANE_API int CheckInfoFromBank(const char* keyPath, const char* message);
/* Checks data against a signature in Star Base64 ("*" for "+"). */
MELVANE_API int CheckSignatureFromBank(const char* keyPath, const char* data,
                                       const char* signature);
/* Hands the bank's public key over as DER bytes; 1 on success (or when a key is already held),
 * else 0, also for null bytes or a negative length. */
MELVANE_API int LoadKey(const unsigned char* der, int length);

/* Merchant codes */

/* Builds a merchant code into out (NULL: a new result buffer for FreeBuffer). NULL for a null
 * text, for a payer, payee, client address, goods type and reserved text of more than about a
 * gigabyte together, or when no code can be made. */
MELVANE_API char* GenMerchantCode(const char* key, const char* date, const char* branchId,
                                  const char* coNo, const char* billNo, const char* amount,
                                  const char* merchantPara, const char* merchantUrl,
                                  const char* payer, const char* payee, const char* clientIp,
                                  const char* goodsType, const char* reserved, char* out);
#if defined(__i386__)
/* Checks a merchant code's digest; 1 when it matches, else 0, also for a null text (32-bit
 * flavour only). */
MELVANE_API int checkMerchantCode(const char* key, const char* date, const char* branchId,
                                  const char* coNo, const char* billNo, const char* amount,
                                  const char* merchantPara, const char* merchantUrl,
                                  const char* merchantCode);
#endif

/* Buffers and errors */

/* Gives a result buffer back to the library; NULL is allowed. Returns 0. */
MELVANE_API int FreeBuffer(char* buffer);
/* The message for a status code and the last error detail; valid until the next call. Codes
 * below 0 or above 17 give the message of 17. */
MELVANE_API const char* GetLastErr(int code);

#ifdef __cplusplus
}
#endif

#endif /* MELVANE_H_ */
