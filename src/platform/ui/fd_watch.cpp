/*
 * Keeps one heap-allocated read notifier per descriptor in a map that owns it; unwatching deletes
 * the notifier, which also drops its connection to the callback.
 */
#include "platform/ui/fd_watch.h"

#include <QSocketNotifier>
#include <map>

#include "platform/ui/message_queue.h"

namespace {

std::map<int, QSocketNotifier*>& Watches() {
  static std::map<int, QSocketNotifier*> watches;
  return watches;
}

}  // namespace

void UiFdWatch(int fd, void (*onReadable)(void* ctx), void* ctx) {
  UiStart();
  // Otherwise the assignment below would leak the old notifier, still firing.
  UiFdUnwatch(fd);
  auto* n = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(n, &QSocketNotifier::activated, [onReadable, ctx] { onReadable(ctx); });
  Watches()[fd] = n;
}

void UiFdUnwatch(int fd) {
  auto it = Watches().find(fd);
  if (it == Watches().end()) return;
  delete it->second;
  Watches().erase(it);
}
