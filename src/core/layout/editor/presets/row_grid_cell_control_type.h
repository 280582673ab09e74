#pragma once

namespace kelzo::layout {

// A standard button in each cell, or a cycle button that steps through states.
enum class RowGridCellControlType { button, toggleButton };

} // namespace kelzo::layout
