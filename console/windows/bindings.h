// Event bindings from a definition row to a console handler.
#pragma once

#include "runtime/definition.h"
#include "windows/handlers.h"

namespace console {

using PlainHandler = void (Handlers::*)();
using MouseHandler = void (Handlers::*)(int x, int y, int keys);
using FeedbackHandler = void (Handlers::*)(int id, int arg);

// The overload is picked by the handler's parameter list: none here, three ints for a mouse press,
// two for feedback. The lambda keeps h by reference, so the Handlers object must outlive every
// definition that holds the binding.
inline rt::EventBinding Bind(rt::Event event, Handlers& h, PlainHandler fn) {
    return {event, [&h, fn](const rt::EventArgs&) { (h.*fn)(); }};
}

inline rt::EventBinding Bind(rt::Event event, Handlers& h, MouseHandler fn) {
    return {event, [&h, fn](const rt::EventArgs& a) { (h.*fn)(a.x, a.y, a.keys); }};
}

inline rt::EventBinding Bind(rt::Event event, Handlers& h, FeedbackHandler fn) {
    return {event, [&h, fn](const rt::EventArgs& a) { (h.*fn)(a.id, a.arg); }};
}

}  // namespace console
