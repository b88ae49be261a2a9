#pragma once
// Geometry rules are stated in twips (1/1440 inch); widgets take device-independent pixels.
// 15 twips make one pixel at 96 dpi; Qt scales pixels for high-DPI screens itself.

#include <QRect>
#include <QSize>
#include <cmath>

namespace tav {

inline constexpr int twips_per_pixel = 15;

inline int px(int twips) {
    return int(std::lround(twips / double(twips_per_pixel)));
}
inline int twips(int pixels) {
    return pixels * twips_per_pixel;
}
inline QRect px_rect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}
inline QSize px_size(int width, int height) {
    return QSize(px(width), px(height));
}
// Font sizes in the forms are given in points; Qt takes them as they are.

} // namespace tav
