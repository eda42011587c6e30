#include <climits>
#include <map>

#include "builtin_backends.h"
#include "internal.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

// Used where the session offers no system-wide keys: every key stays an ordinary key.
class RefusingHotKeys : public HotKeyBackend {
public:
    bool Grab(int) override { return false; }
};

struct Registry {
    HotKeyBackend* installed = nullptr;
    int lastId = 0;
    std::map<int, int> idOfKey;  // virtual-key code -> id of its latest registration
    ControlRef receiver;         // one receiver for all keys: the latest named
};

Registry& State() {
    static Registry registry;
    return registry;
}

HotKeyBackend& Backend() {
    Registry& r = State();
    if (r.installed) return *r.installed;
#if !defined(_WIN32)
    if (HotKeyBackend* x11 = detail::X11HotKeys()) return *x11;
#endif
    static RefusingHotKeys refusing;
    return refusing;
}

}  // namespace

void SetHotKeyBackend(HotKeyBackend* backend) {
    Registry& r = State();
    r.installed = backend;
    // Keys taken by the previous backend are not this one's to report.
    r.idOfKey.clear();
}

int RegisterGlobalHotKey(Window /*window*/, Label receiver, int modifiers, int virtualKey) {
    Registry& r = State();
    if (modifiers != 0) return 0;
    if (r.lastId == INT_MAX) return 0;  // ids never repeat, not even after 2^31 registrations
    if (!Backend().Grab(virtualKey)) return 0;
    const int id = ++r.lastId;
    r.idOfKey[virtualKey] = id;
    r.receiver = receiver.ref();
    return id;
}

void DeliverHotKeyPress(int virtualKey) {
    const Registry& r = State();
    const auto found = r.idOfKey.find(virtualKey);
    if (found == r.idOfKey.end()) return;
    EventArgs args;
    args.id = found->second;
    args.arg = 0;
    // The handler may register again or open boxes that deliver more presses: pass copies.
    const ControlRef receiver = r.receiver;
    detail::RaiseControlEvent(receiver, Event::Feedback, args);
}

}  // namespace rt
