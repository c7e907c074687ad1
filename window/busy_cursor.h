// The busy cursor over the whole application while the object lives: the Process command runs
// with no event loop, so the cursor is sent to the window system at once rather than when the
// event loop would next come round.
#pragma once

class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
