#pragma once

namespace tempolino {

// Names the application to the desktop: name and version, and the desktop entry its
// windows belong to. Call once, after the application object exists.
void ApplyIdentity();

}  // namespace tempolino
