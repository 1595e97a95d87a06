#pragma once
// Shows the wait cursor for its lifetime. Nested ones stack: the outer cursor returns when the
// inner one ends.

namespace forms {

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace forms
