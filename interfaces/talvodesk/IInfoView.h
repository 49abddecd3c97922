#pragma once

#include "interfaces/talvodata/IShot.h"

#include <string_view>

namespace talvodesk {

/// What the practice page calls in the program: its edits, its two tiles and its targets' selections. Every
/// member does nothing while no practice is open.
class IInfoView {
public:
    /// Stores the shooter name the page shows; HintShooterName to the other views when it changed.
    virtual void UIShooterNameChange(std::u16string_view newVal) = 0;
    /// Stores the comments; HintComments to the other views when they changed.
    virtual void UICommentChange(std::u16string_view newVal) = 0;
    /// Posts the frame's Start practice command.
    virtual void UIStartPractice() = 0;
    /// Posts the frame's Open command.
    virtual void UIOpen() = 0;
    /// Makes the shot (none for null) the current one.
    virtual void UISelectionChanged(IShot* shot) = 0;
    /// Makes the shot current and replays it; nothing for null.
    virtual void UIDblClickShot(IShot* shot) = 0;

protected:
    ~IInfoView() = default;
};

} // namespace talvodesk
