#pragma once
// The product numbers the frame knows. The product number selects the required search-path
// kinds and the rights a product offers; products without an entry require and offer none.
#include <cstdint>

inline constexpr uint16_t kViewerProductNo = 7;
