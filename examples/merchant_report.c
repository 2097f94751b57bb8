/*
 * merchant_report.c - a merchant's first program with the client library,
 * written against melvane.h alone.
 *
 * It sets the options, logs on, downloads the settled orders of a date range,
 * pages through the unsettled orders, queries one order, settles one, refunds
 * one, builds a merchant code, checks a notification signed by the bank, logs
 * off, and prints each step's status and message as a short report in UTF-8
 * (the library's texts are GBK).
 *
 * Build it with the installed library:
 *   cc merchant_report.c $(pkg-config --cflags --libs melvane) -o merchant_report
 *
 * Usage (--help says more):
 *   merchant_report --host HOST --port PORT --bank-key FILE --notification FILE
 *                   [--branch ID] [--merchant NO] [--password PWD] [--refund-key KEY]
 * The trusted authorities are the system's, or those of the file SSL_CERT_FILE names.
 */
#include <getopt.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "melvane.h"

/* The merchant of the stand-in server's sample data, unless the options
 * name another. */
#define DEFAULT_BRANCH "0755"
#define DEFAULT_MERCHANT "0000549999"
#define DEFAULT_PASSWORD "888888"
#define DEFAULT_REFUND_KEY "Rk7731"
static const char* branch = DEFAULT_BRANCH;
static const char* merchant = DEFAULT_MERCHANT;
static const char* password = DEFAULT_PASSWORD;
static const char* refundKey = DEFAULT_REFUND_KEY;

/* A GBK text in UTF-8, in a buffer of the caller's. */
static const char* Utf8(const char* gbk, char* out, size_t size) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  char* in = (char*)gbk;
  size_t inLeft = strlen(gbk);
  char* to = out;
  size_t outLeft = size - 1;
  if (cd == (iconv_t)-1) {
    snprintf(out, size, "%s", gbk);
    return out;
  }
  while (inLeft > 0 && iconv(cd, &in, &inLeft, &to, &outLeft) == (size_t)-1 && outLeft > 0) {
    /* A byte that is no GBK is shown as "?". */
    *to++ = '?';
    --outLeft;
    ++in;
    --inLeft;
  }
  *to = '\0';
  iconv_close(cd);
  return out;
}

static int step = 0;
static int failures = 0;

/* One step's line: what was done, its status and the library's message. */
static int Report(const char* what, int status) {
  char message[2048];
  printf("%2d. %-44s %2d  %s\n", ++step, what, status,
         Utf8(GetLastErr(status), message, sizeof(message)));
  if (status != 0) ++failures;
  return status;
}

/* The i-th field (from 0) of a run of fields each ended by a line feed. */
static const char* Field(const char* text, int i, char* out, size_t size) {
  const char* end;
  while (i-- > 0 && (text = strchr(text, '\n')) != NULL) ++text;
  if (text == NULL || (end = strchr(text, '\n')) == NULL) end = text ? text + strlen(text) : text;
  if (text == NULL) {
    out[0] = '\0';
    return out;
  }
  snprintf(out, size, "%.*s", (int)(end - text), text);
  return out;
}

static int Fields(const char* text) {
  int n = 0;
  for (; *text != '\0'; ++text) n += *text == '\n';
  return n;
}

static const char* StatusName(const char* status) {
  static const char* const names[] = {"settled", "cancelled", "partly settled", "refunded"};
  int s = atoi(status);
  return s >= 0 && s <= 3 ? names[s] : "?";
}

/* The settled orders of a date range, one line each (nine fields a record). */
static void SettledOrders(const char* begin, const char* end) {
  char* records = NULL;
  char what[64];
  snprintf(what, sizeof(what), "Settled orders %s to %s", begin, end);
  if (Report(what, QuerySettledOrder(begin, end, &records)) == 0) {
    int i;
    const int count = Fields(records) / 9;
    for (i = 0; i < count; ++i) {
      char date[16], amount[32], bill[32], status[8];
      printf("      %s  bill %s  %10s  %s\n", Field(records, 9 * i, date, sizeof(date)),
             Field(records, 9 * i + 3, bill, sizeof(bill)),
             Field(records, 9 * i + 2, amount, sizeof(amount)),
             StatusName(Field(records, 9 * i + 4, status, sizeof(status))));
    }
    printf("      %d orders\n", count);
  }
  FreeBuffer(records);
}

/* The unsettled orders, two a page (four fields a record). */
static void UnsettledPages(void) {
  int page = 0;
  PageReset();
  while (HasNextPage()) {
    char* records = NULL;
    char what[64];
    snprintf(what, sizeof(what), "Unsettled orders, page %d", ++page);
    if (Report(what, QueryUnsettledOrderByPage(2, &records)) != 0) return;
    {
      int i;
      for (i = 0; i < Fields(records) / 4; ++i) {
        char date[16], amount[32], bill[32], reference[32];
        printf("      %s  bill %s  %10s  reference %s\n", Field(records, 4 * i, date, sizeof(date)),
               Field(records, 4 * i + 2, bill, sizeof(bill)),
               Field(records, 4 * i + 1, amount, sizeof(amount)),
               Field(records, 4 * i + 3, reference, sizeof(reference)));
      }
    }
    FreeBuffer(records);
  }
}

static char* ReadFile(const char* path, long* length) {
  FILE* file = fopen(path, "rb");
  char* text = NULL;
  if (file != NULL && fseek(file, 0, SEEK_END) == 0 && (*length = ftell(file)) >= 0 &&
      fseek(file, 0, SEEK_SET) == 0 && (text = malloc((size_t)*length + 1)) != NULL) {
    *length = (long)fread(text, 1, (size_t)*length, file);
    text[*length] = '\0';
  }
  if (file != NULL) fclose(file);
  return text;
}

/* Prints the usage to out; returns the exit status that goes with it. */
static int Usage(FILE* out) {
  fprintf(out,
          "Usage: merchant_report --host HOST --port PORT --bank-key FILE --notification FILE\n"
          "                       [--branch ID] [--merchant NO] [--password PWD] "
          "[--refund-key KEY]\n"
          "Logs on to the payment server at HOST:PORT, runs the client library's commands\n"
          "and prints each step's status and message.\n"
          "  --host HOST          the payment server's host\n"
          "  --port PORT          its port\n"
          "  --bank-key FILE      the bank's public key file\n"
          "  --notification FILE  a notification the bank signed, checked with that key\n"
          "  --branch ID          the merchant's branch (default %s)\n"
          "  --merchant NO        the merchant (default %s)\n"
          "  --password PWD       its password (default %s)\n"
          "  --refund-key KEY     its refund key (default %s)\n"
          "  --help               this text\n",
          DEFAULT_BRANCH, DEFAULT_MERCHANT, DEFAULT_PASSWORD, DEFAULT_REFUND_KEY);
  return out == stdout ? 0 : 2;
}

/* Names a wrong command line on standard error, with the usage; returns 2. */
static int Wrong(const char* what, const char* text) {
  fprintf(stderr, "merchant_report: %s%s\n", what, text);
  return Usage(stderr);
}

int main(int argc, char** argv) {
  static const struct option options[] = {{"host", required_argument, NULL, 'h'},
                                          {"port", required_argument, NULL, 'p'},
                                          {"bank-key", required_argument, NULL, 'k'},
                                          {"notification", required_argument, NULL, 'n'},
                                          {"branch", required_argument, NULL, 'b'},
                                          {"merchant", required_argument, NULL, 'm'},
                                          {"password", required_argument, NULL, 'w'},
                                          {"refund-key", required_argument, NULL, 'r'},
                                          {"help", no_argument, NULL, 'H'},
                                          {NULL, 0, NULL, 0}};
  const char *host = NULL, *port = NULL, *bankKey = NULL, *notificationFile = NULL;
  char* notification;
  char* portEnd;
  long portNumber;
  long length = 0;
  int index = 0;
  int c;
  while ((c = getopt_long(argc, argv, "", options, &index)) != -1) {
    /* Every option but --help takes a value, and an empty one is wrong. */
    if (c != 'H' && c != '?' && *optarg == '\0') {
      return Wrong("an empty value for --", options[index].name);
    }
    switch (c) {
      case 'h':
        host = optarg;
        break;
      case 'p':
        port = optarg;
        break;
      case 'k':
        bankKey = optarg;
        break;
      case 'n':
        notificationFile = optarg;
        break;
      case 'b':
        branch = optarg;
        break;
      case 'm':
        merchant = optarg;
        break;
      case 'w':
        password = optarg;
        break;
      case 'r':
        refundKey = optarg;
        break;
      case 'H':
        return Usage(stdout);
      default: /* getopt_long has named the option */
        return Usage(stderr);
    }
  }
  if (optind < argc) return Wrong("unexpected argument ", argv[optind]);
  if (host == NULL || port == NULL || bankKey == NULL || notificationFile == NULL) {
    return Wrong("--host, --port, --bank-key and --notification are all needed", "");
  }
  portNumber = strtol(port, &portEnd, 10);
  if (*port < '0' || *port > '9' || *portEnd != '\0' || portNumber < 1 || portNumber > 65535) {
    return Wrong("--port is a number from 1 to 65535, not ", port);
  }

  printf("Merchant report: merchant %s of branch %s at https://%s:%s/\n\n", merchant, branch, host,
         port);
  Report("Options set", SetOptions(host, port, ""));
  if (Report("Logged on", LoginC(branch, merchant, password)) != 0) return 1;

  SettledOrders("20240301", "20240331");
  UnsettledPages();

  {
    char* answer = NULL;
    if (Report("Order 0301000001 of 20240301",
               QuerySingleOrder("20240301", "0301000001", &answer)) == 0) {
      char bill[32], amount[32], status[8];
      printf("      bill %s  %s  %s\n", Field(answer, 0, bill, sizeof(bill)),
             Field(answer, 2, amount, sizeof(amount)),
             StatusName(Field(answer, 3, status, sizeof(status))));
    }
    FreeBuffer(answer);
  }
  Report("Settled order 0310000001", SettleOrder(merchant, "0310000001", "9224010000310001"));
  /* "客户退货" (a customer's return) in GBK. */
  Report("Refunded 10.00 of order 0301000002",
         RefundOrder("20240301", "0301000002", "10.00", "\xbf\xcd\xbb\xa7\xcd\xcb\xbb\xf5",
                     refundKey));

  {
    char* code = GenMerchantCode("merchant code key", "20240315", branch, merchant, "0315000001",
                                 "66.00", "demo", "https://shop.example/notify", "payer", "payee",
                                 "127.0.0.1", "01", "", NULL);
    printf("%2d. %-44s %s\n", ++step, "Merchant code for order 0315000001",
           code != NULL ? "made" : "none made");
    if (code != NULL)
      printf("      %.40s... (%d characters)\n", code, (int)strlen(code));
    else
      ++failures;
    FreeBuffer(code);
  }

  notification = ReadFile(notificationFile, &length);
  if (notification == NULL) {
    fprintf(stderr, "cannot read %s\n", notificationFile);
    return 1;
  }
  {
    char data[512], shown[1024];
    const char* signature = strstr(notification, "&Signature=");
    const int shownLength = signature != NULL ? (int)(signature - notification) : (int)length;
    Report("Notification's signature checked", CheckInfoFromBank(bankKey, notification));
    snprintf(data, sizeof(data), "%.*s", shownLength, notification);
    printf("      %s\n", Utf8(data, shown, sizeof(shown)));
  }
  free(notification);

  Report("Logged off", Logout());
  printf("\n%s\n", failures == 0 ? "Every step succeeded." : "Some steps failed.");
  return failures == 0 ? 0 : 1;
}
