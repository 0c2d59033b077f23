/*
 * Translates engine statuses into the program's message codes and builds the startup failure text
 * from them. ItemDbLockFailure settles the lock cases itself and passes file and network failures
 * on to ItemDbStatusMessage.
 */
#include "itemdb/item_db_status.h"

#include <cstring>

#include "platform/os/message_ids.h"
#include "platform/os/strings.h"
#include "platform/os/text.h"

Code ItemDbStatusMessage(DbStatus status) {
  if (status == kDbOkay) return kDone;
  if (status == kDbPasswordInName) return kMsgDbPasswordInName;
  if (status == kDbBadName) return kMsgDbBadConnection;
  if (status == kDbLockSync) return kMsgDbLockSession;
  // Maps -1 to 256 and -54 to 309; the next range maps -900 to 320 and -945 to 365.
  if (status <= -1 && status >= -54) return static_cast<Code>(255 - status);
  if (status <= -900 && status >= -945) return static_cast<Code>(-status - 580);
  return kMsgDbError;
}

Code ItemDbLockFailure(DbStatus status, char mode) {
  // Modes 'x' and 'o' are answered alike, since both take write locks.
  const bool shared = mode == 's';
  switch (status) {
    case kDbLocked:
      return shared ? kMsgDatabaseLockedExclusive : kMsgExclusiveInUse;
    case kDbBadNumber:
    case kDbBadDictionary:
      return kMsgNotOurDatabase;
    case kDbInvalidDatabase:
    case kDbOpenError:
    case kDbReadError:
    case kDbWriteError:
    case kDbSystemError:
    case kDbNoMemory:
    case kDbNoSpace:
    case kDbReadOnlyFile:
    // A server that cannot be reached, refuses or went away: the open says so.
    case kDbTooManyUsers:
    case kDbLockSync:
    case kDbNetError:
    case kDbNetTimeout:
    case kDbNetClosed:
    case kDbNetRejected:
    case kDbNetNameNotFound:
    case kDbNetLost:
      return ItemDbStatusMessage(status);
    default:
      return shared ? kMsgDatabaseLockedExclusive : kMsgDatabaseLocked;
  }
}

size_t ItemDbStartupDetail(Code code, char* out, size_t size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (code < kFirstEngineMessage || code > kLastEngineMessage) return 0;
  constexpr size_t kDetailChars = 97;
  char text[kDetailChars + 1];
  LoadString(code, text, sizeof text);
  // Keeps only the first line, and stops before a placeholder that has no argument here.
  size_t n = std::strcspn(text, "\n%");
  text[n] = '\0';
  n = TextCopy(out, size, text);
  // The period needs room for itself and the NUL: with n = 5 it is added from size 7 up.
  if (n + 1 < size) {
    out[n++] = '.';
    out[n] = '\0';
  }
  return n;
}

size_t ItemDbStartupReport(Code code, char* out, size_t size) {
  // Holds the longest detail, 97 characters with a period and NUL, uncut.
  char detail[128];
  ItemDbStartupDetail(code, detail, sizeof detail);
  return MessageFormat(out, size, kMsgItemDbInitFailed, static_cast<const char*>(detail));
}
