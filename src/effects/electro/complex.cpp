// The complex-number library of the electro surfaces.
#include "effects/electro/complex.h"

#include <cmath>

namespace zarvo::effects::electro {

void complex_add(Complex& a, const Complex& b) {
  a.re += b.re;
  a.im += b.im;
}

void complex_sub(Complex& a, const Complex& b) {
  a.re -= b.re;
  a.im -= b.im;
}

void complex_div(Complex& a, const Complex& b) {
  const float q = b.re * b.re + b.im * b.im;
  const float re = (a.re * b.re + a.im * b.im) / q;
  const float im = (b.re * a.im - a.re * b.im) / q;
  a.re = re;
  a.im = im;
}

Complex complex_exp(const Complex& z) {
  const float m = std::exp(z.re);
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

Complex complex_sin(const Complex& z) {
  Complex r = complex_exp({-z.im, z.re});      // e^(iz)
  complex_sub(r, complex_exp({z.im, -z.re}));  // - e^(-iz)
  complex_div(r, {0, 2});
  return r;
}

Complex complex_cos(const Complex& z) {
  Complex r = complex_exp({-z.im, z.re});
  complex_add(r, complex_exp({z.im, -z.re}));
  complex_div(r, {2, 0});
  return r;
}

Complex complex_tan(const Complex& z) {
  Complex r = complex_sin(z);
  complex_div(r, complex_cos(z));
  return r;
}

Complex complex_cot(const Complex& z) {
  Complex r = complex_cos(z);
  complex_div(r, complex_sin(z));
  return r;
}

}  // namespace zarvo::effects::electro
