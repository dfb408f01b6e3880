// Rows after a line break with a blank before a bracket ("\\ [2mm]"), in
// the environments where the line break takes the bracket as its spacing
// (array, eqnarray: their "\\" skips blanks) and in those where the bracket
// starts the next row (the amsmath ones: their "\\" does not). Each row has
// the text that means the same (the spacing written directly after "\\", or
// the bracket in braces), and pdflatex sets both alike.
#pragma once

namespace toliva::test {

struct LineBreakSpacingRow {
    const char16_t* latex;    // with a blank before the bracket
    const char16_t* meaning;  // what it means, said without the blank
    bool display;             // an environment of its own, outside "\[ \]"
};

inline constexpr LineBreakSpacingRow kLineBreakSpacingRows[] = {
    // The spacing.
    {uR"(\begin{array}{c} a \\ [2mm] b \end{array})", uR"(\begin{array}{c} a \\[2mm] b \end{array})", false},
    {u"\\begin{array}{cc} a & b \\\\\n  [1ex] c & d \\end{array}",
     uR"(\begin{array}{cc} a & b \\[1ex] c & d \end{array})", false},
    {uR"(\begin{array}{c} a \\* [2mm] b \end{array})", uR"(\begin{array}{c} a \\*[2mm] b \end{array})", false},
    // The star only directly after it.
    {uR"(\begin{eqnarray*} a &=& b \\ * c &=& d \end{eqnarray*})",
     uR"(\begin{eqnarray*} a &=& b \\ {*} c &=& d \end{eqnarray*})", true},
    {uR"(\begin{eqnarray} a &=& b \\ [3pt] c &=& d \end{eqnarray})",
     uR"(\begin{eqnarray} a &=& b \\[3pt] c &=& d \end{eqnarray})", true},
    {uR"(\begin{eqnarray*} a &=& b \\ [3pt] c &=& d \end{eqnarray*})",
     uR"(\begin{eqnarray*} a &=& b \\[3pt] c &=& d \end{eqnarray*})", true},
    // A row that begins with a bracket.
    {uR"(\begin{matrix} a \\ [2mm] b \end{matrix})", uR"(\begin{matrix} a \\ {[}2mm] b \end{matrix})", false},
    {uR"(\begin{pmatrix} a \\ [2mm] b \end{pmatrix})", uR"(\begin{pmatrix} a \\ {[}2mm] b \end{pmatrix})", false},
    {uR"(\begin{bmatrix} a & b \\ [2mm] & c \end{bmatrix})", uR"(\begin{bmatrix} a & b \\ {[}2mm] & c \end{bmatrix})",
     false},
    {uR"(\begin{Bmatrix} a \\ [2mm] b \end{Bmatrix})", uR"(\begin{Bmatrix} a \\ {[}2mm] b \end{Bmatrix})", false},
    {uR"(\begin{vmatrix} a \\ [2mm] b \end{vmatrix})", uR"(\begin{vmatrix} a \\ {[}2mm] b \end{vmatrix})", false},
    {uR"(\begin{Vmatrix} a \\ [2mm] b \end{Vmatrix})", uR"(\begin{Vmatrix} a \\ {[}2mm] b \end{Vmatrix})", false},
    {uR"(\begin{smallmatrix} a \\ [2mm] b \end{smallmatrix})",
     uR"(\begin{smallmatrix} a \\ {[}2mm] b \end{smallmatrix})", false},
    {uR"(\sum_{\begin{subarray}{c} i \\ [2mm] j \end{subarray}} x)",
     uR"(\sum_{\begin{subarray}{c} i \\ {[}2mm] j \end{subarray}} x)", false},
    {uR"(\begin{cases} 1 & x>0 \\ [0,1] & x=0 \end{cases})", uR"(\begin{cases} 1 & x>0 \\ {[}0,1] & x=0 \end{cases})",
     false},
    {uR"(\begin{dcases} a & x \\ [2mm] & y \end{dcases})", uR"(\begin{dcases} a & x \\ {[}2mm] & y \end{dcases})",
     false},
    {uR"(\begin{aligned} a &= b \\ [2mm] &= c \end{aligned})",
     uR"(\begin{aligned} a &= b \\ {[}2mm] &= c \end{aligned})", false},
    {uR"(\begin{gathered} a \\ [2mm] b \end{gathered})", uR"(\begin{gathered} a \\ {[}2mm] b \end{gathered})", false},
    {uR"(\begin{align} a &= b \\ [x,y] &= c \end{align})", uR"(\begin{align} a &= b \\ {[}x,y] &= c \end{align})",
     true},
    {uR"(\begin{split} a &= b \\ [2mm] &= c \end{split})", uR"(\begin{split} a &= b \\ {[}2mm] &= c \end{split})",
     false},
};

}  // namespace toliva::test
