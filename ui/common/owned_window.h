#pragma once

class QWidget;

// A window owned by another window (its parent widget, with the window flag of its own): kept in
// front of its owner, without a taskbar entry of its own, withdrawn while the owner is minimised
// and shown again, without taking the focus, when the owner is restored.

// Makes `window` follow its owner's minimising and restoring from now on.
void FollowOwner(QWidget* window);

// Shows `window` as a window of its owner, or brings it back when it is minimised.
void ShowOwnedWindow(QWidget* window);
