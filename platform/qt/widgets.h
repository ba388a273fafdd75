// SPDX-License-Identifier: MIT
// The Qt widget behind a form, for the backend's own tests: they find the form's objects in
// it by name. The program itself never needs it.
#pragma once

#include "platform/forms.h"

class QWidget;

namespace platform::qt {

QWidget* WidgetOf(const Form& form);

}  // namespace platform::qt
