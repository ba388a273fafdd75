# SPDX-License-Identifier: MIT
# The last release of Tempolino. Change this file only to make a release: the commit that
# changes it is that release, and every build after it numbers itself from it (version.cmake).
set(TEMPOLINO_RELEASE 1.0.0)
