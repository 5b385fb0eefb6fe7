// The small complex-number library of the electro surfaces: single precision throughout, so the
// surfaces come out as the single-precision formulas give them. Pure, per frame.
#pragma once

namespace zarvo::effects::electro {

struct Complex {
  float re = 0;
  float im = 0;
};

// a <- a + b.
void complex_add(Complex& a, const Complex& b);
// a <- a - b.
void complex_sub(Complex& a, const Complex& b);
// a <- a / b = ((a.re b.re + a.im b.im) / q, (b.re a.im - a.re b.im) / q), q = |b|^2. A zero b
// gives infinities or NaN, as the division does.
void complex_div(Complex& a, const Complex& b);

// e^z = e^re (cos im, sin im).
Complex complex_exp(const Complex& z);
// (e^(iz) - e^(-iz)) / 2i.
Complex complex_sin(const Complex& z);
// (e^(iz) + e^(-iz)) / 2.
Complex complex_cos(const Complex& z);
// sin z / cos z.
Complex complex_tan(const Complex& z);
// cos z / sin z.
Complex complex_cot(const Complex& z);

}  // namespace zarvo::effects::electro
