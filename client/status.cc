/*
 * Holds the fixed text of each status code, which GetLastErr puts in front of the error detail.
 */
#include "status.h"

namespace melvane {

// Position is the code, so the order must match Status. Shorter texts are zero-filled by the
// language.
const char ErrorMessages[kStatusCount][kMessageSlotSize] = {
    "Success",
    "Communication failed",
    "You have already loged in",
    "You have not loged in",
    "Login failed",
    "Logout failed",
    "Inputed parameters are not correct",
    "Can't query this order bill",
    "Can't get settled orders",
    "Can't get single order",
    "Can't get the count of unsettled order",
    "Can't get unsettled orders",
    "Can't settle or cancel this order bill",
    "Can't find public key file",
    "This message can NOT be trusted",
    "Can't get refund data",
    "Can't refund order",
    "Some unknown error",
};

}  // namespace melvane
