#pragma once

// Status bar panel numbers, as the window's ShowStatus and the procedures that
// report through it use them.
namespace Panel {
constexpr int Connection = 1;
constexpr int Status = 2;
constexpr int Message = 3;
constexpr int Clock = 4;
} // namespace Panel
