// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velkorn {

// Registers the PNG bitmap loader and the bitmap-to-pixmap loader for the
// whole run, so toolkits can load the icon strip. Safe to call more than once.
void RegisterIconLoaders();

}  // namespace velkorn
