// System-wide keys on X11: passive grabs on the root window, reported through Qt's native
// event filter. The lock keys do not count as modifiers, so each key is grabbed with every
// combination of Caps Lock and Num Lock.
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QMetaObject>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "builtin_backends.h"
#include "runtime/runtime.h"

namespace rt::detail {

namespace {

// The keysyms that a virtual-key code stands for; Enter is the main key and the keypad's.
std::vector<xcb_keysym_t> KeysymsOf(int virtualKey) {
    if (virtualKey == VK_Space) return {XK_space};
    if (virtualKey == VK_Return) return {XK_Return, XK_KP_Enter};
    if (virtualKey == 0x1B) return {XK_Escape};
    if (virtualKey == 0x09) return {XK_Tab};
    // The keysyms of the digits equal their ASCII codes.
    if (virtualKey >= '0' && virtualKey <= '9') return {static_cast<xcb_keysym_t>(virtualKey)};
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Letter keys list the lower-case symbol first, so 'C' is looked up as XK_a + 2, which is
        // XK_c.
        return {static_cast<xcb_keysym_t>(XK_a + (virtualKey - 'A'))};
    }
    if (virtualKey >= 0x70 && virtualKey <= 0x7B) {
        // 0x70 to 0x7B are F1 to F12, whose keysyms are consecutive as well.
        return {static_cast<xcb_keysym_t>(XK_F1 + (virtualKey - 0x70))};
    }
    // An unknown key has no keysyms, which makes Grab refuse it.
    return {};
}

// Grab asks the X server for a key and records its keycodes in keyOfCode_; nativeEventFilter looks
// incoming key events up there and queues the delivery. Both run on Qt's own connection, so the
// events of the grabs arrive in Qt's event stream.
class X11HotKeyBackend final : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    X11HotKeyBackend(xcb_connection_t* connection, xcb_window_t root)
        : connection_(connection), root_(root) {
        // The keyboard tables must be filled before the first Grab, which finds keycodes and the
        // Num Lock mask in them.
        ReadKeyboard();
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // True when the key is held in every lock state, also when it was taken earlier; false when it
    // has no keycode or the server refuses any combination.
    bool Grab(int virtualKey) override {
        if (taken_.count(virtualKey) != 0) return true;
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t sym : KeysymsOf(virtualKey)) {
            for (const xcb_keycode_t code : KeycodesOf(sym)) codes.push_back(code);
        }
        if (codes.empty()) return false;

        // A passive grab matches the modifier state exactly, so mask 0 alone would miss the key
        // while Caps Lock is on. With Num Lock on 0x10 the masks are 0, 0x02, 0x10 and 0x12.
        std::set<std::uint16_t> masks = {0, XCB_MOD_MASK_LOCK};
        if (numLockMask_ != 0) {
            masks.insert(numLockMask_);
            masks.insert(static_cast<std::uint16_t>(numLockMask_ | XCB_MOD_MASK_LOCK));
        }
        struct Pending {
            xcb_keycode_t code;
            std::uint16_t mask;
            xcb_void_cookie_t cookie;
        };
        // All requests are sent before any answer is awaited, which avoids a round trip for each
        // combination. Enter with two keycodes and four masks makes eight requests.
        std::vector<Pending> pending;
        for (const xcb_keycode_t code : codes) {
            for (const std::uint16_t mask : masks) {
                pending.push_back({code, mask,
                                   xcb_grab_key_checked(connection_, 0, root_, mask, code,
                                                        XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC)});
            }
        }
        bool refused = false;
        // Points into pending, which must not grow from here on.
        std::vector<const Pending*> held;
        for (const Pending& p : pending) {
            if (xcb_generic_error_t* error = xcb_request_check(connection_, p.cookie)) {
                refused = true;  // BadAccess: another client holds this combination
                // The error is allocated by xcb and belongs to the caller.
                std::free(error);
            } else {
                held.push_back(&p);
            }
        }
        if (refused) {
            // All or nothing: a half-grabbed key would act as a hot key in some lock states only.
            for (const Pending* p : held) xcb_ungrab_key(connection_, p->code, root_, p->mask);
            // The ungrab requests are only buffered until they are flushed; without this the keys
            // could stay taken for a while.
            xcb_flush(connection_);
            return false;
        }
        // Recorded only after every grab succeeded, so the filter never acts on a refused key.
        for (const xcb_keycode_t code : codes) keyOfCode_[code] = virtualKey;
        taken_.insert(virtualKey);
        return true;
    }

    // Returning true ends Qt's handling of the event; false passes it on unchanged.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client and is not part of the type.
        const auto type = static_cast<std::uint8_t>(event->response_type & 0x7F);
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
        // Press and release share one layout.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // The grabs are on the root window, so their events name it; key events for other windows
        // go on to Qt.
        if (key->event != root_) return false;
        const auto found = keyOfCode_.find(key->detail);
        if (found == keyOfCode_.end()) return false;
        // A release is swallowed like the press but delivers nothing.
        if (type == XCB_KEY_PRESS) {
            // Each press counts, auto-repeat included. Delivered from the event loop rather than
            // from inside Qt's event reading, since a handler may open a modal box.
            const int virtualKey = found->second;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [virtualKey] { DeliverHotKeyPress(virtualKey); },
                Qt::QueuedConnection);
        }
        return true;  // no window sees a grabbed key as a key press
    }

private:
    // Reads the keysym table first, because finding the Num Lock key depends on it, then looks up
    // which modifier that key is attached to.
    void ReadKeyboard() {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        minCode_ = setup->min_keycode;
        // Both ends count: keycodes 8 to 255 are 248 codes.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection_,
            xcb_get_keyboard_mapping(connection_, setup->min_keycode,
                                     static_cast<std::uint8_t>(count)),
            nullptr);
        // Without a reply perCode_ stays 0, KeycodesOf finds nothing and Grab refuses every key.
        if (mapping != nullptr) {
            perCode_ = mapping->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
            const int length = xcb_get_keyboard_mapping_keysyms_length(mapping);
            // Copied, since the symbols lie inside the reply that is freed next.
            keysyms_.assign(syms, syms + length);
            std::free(mapping);
        }

        const std::vector<xcb_keycode_t> numLock = KeycodesOf(XK_Num_Lock);
        xcb_get_modifier_mapping_reply_t* modifiers = xcb_get_modifier_mapping_reply(
            connection_, xcb_get_modifier_mapping(connection_), nullptr);
        if (modifiers != nullptr) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers);
            const int perModifier = modifiers->keycodes_per_modifier;
            // The reply has eight rows in the order Shift, Lock, Control, Mod1 to Mod5. A match in
            // row 4 gives 1 << 4 = 0x10, which is Mod2.
            for (int modifier = 0; modifier < 8; ++modifier) {
                for (int i = 0; i < perModifier; ++i) {
                    const xcb_keycode_t code = codes[modifier * perModifier + i];
                    for (const xcb_keycode_t n : numLock) {
                        // A keycode of 0 marks an unused slot in the row.
                        if (code != 0 && code == n) {
                            numLockMask_ = static_cast<std::uint16_t>(1u << modifier);
                        }
                    }
                }
            }
            std::free(modifiers);
        }
    }

    // The keys whose first symbol is sym; failing that, any key that has it on some level.
    std::vector<xcb_keycode_t> KeycodesOf(xcb_keysym_t sym) const {
        std::vector<xcb_keycode_t> codes;
        if (perCode_ == 0) return codes;
        // The table is flat, with perCode_ symbols for each keycode. Row k belongs to keycode
        // minCode_ + k: with minCode_ 8, row 57 is keycode 65.
        const size_t keys = keysyms_.size() / perCode_;
        for (size_t k = 0; k < keys; ++k) {
            if (keysyms_[k * perCode_] == sym) codes.push_back(static_cast<xcb_keycode_t>(minCode_ + k));
        }
        // Runs only if the first pass found nothing, and stops at the first key that matches, so
        // it adds at most one.
        for (size_t k = 0; k < keys && codes.empty(); ++k) {
            for (size_t level = 1; level < perCode_; ++level) {
                if (keysyms_[k * perCode_ + level] == sym) {
                    codes.push_back(static_cast<xcb_keycode_t>(minCode_ + k));
                    break;
                }
            }
        }
        return codes;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_;
    std::vector<xcb_keysym_t> keysyms_;
    // 0 means that no keyboard table was read.
    size_t perCode_ = 0;
    unsigned minCode_ = 0;
    // 0 means that no modifier carries Num Lock; Grab then uses just the two Caps Lock states.
    std::uint16_t numLockMask_ = 0;
    // Several keycodes may lead to one virtual key, as with the two Enter keys.
    std::map<xcb_keycode_t, int> keyOfCode_;
    std::set<int> taken_;
};

}  // namespace

// Null when the application is not a GUI one, runs on another platform plugin or has no
// connection. Otherwise the result stays owned here and is shared by later calls.
HotKeyBackend* X11HotKeys() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return nullptr;

    static std::unique_ptr<X11HotKeyBackend> backend;
    static QCoreApplication* backendApp = nullptr;
    // The connection belongs to the application object, so a different application needs a new
    // backend, which starts with no keys taken.
    if (!backend || backendApp != app) {
        xcb_connection_t* connection = x11->connection();
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        if (screens.rem == 0) return nullptr;
        // Grabs are made on the root window of the first screen only.
        backend = std::make_unique<X11HotKeyBackend>(connection, screens.data->root);
        backendApp = app;
    }
    return backend.get();
}

}  // namespace rt::detail
