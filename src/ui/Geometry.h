#pragma once
// Places and sizes of the widget layer, in pixels at 96 DPI. Plain values,
// so a table of where the controls sit needs no Windows header.

namespace tokoroya::ui {

struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

} // namespace tokoroya::ui
