#pragma once
// One program per HAMLOG folder: the program claims its folder for as long
// as it runs; a second start on a claimed folder brings the first one's
// window (or the box it shows) to the front instead of opening its own.
// Programs started from other folders are independent.
#include <string>

#include "platform/KernelHandles.h"

namespace tokoroya::ui::win32 {

class FolderClaim {
public:
    // Claims the folder of this program file.
    FolderClaim();

    // Another program of the same folder holds it already.
    bool heldElsewhere() const { return heldElsewhere_; }

    // Brings that program's window to the front, waiting a little for it
    // when that program has only just started.
    void bringHolderForward() const;

private:
    std::wstring folder_;
    platform::KernelHandle mutex_;
    bool heldElsewhere_ = false;
};

} // namespace tokoroya::ui::win32
