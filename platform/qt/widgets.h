// SPDX-License-Identifier: MIT
// The Qt widget behind a form: for the backend (keeping the screen awake on the form's own
// Wayland surface), and for its tests, which find the form's objects in it by name.
#pragma once

#include "platform/forms.h"

class QWidget;

namespace platform::qt {

QWidget* WidgetOf(const Form& form);

}  // namespace platform::qt
