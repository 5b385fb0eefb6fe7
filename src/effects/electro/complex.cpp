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

namespace {

// e^(iz) and e^(-iz), which sine and cosine both take: the tangent and cotangent, the costliest
// surfaces, compute them once and go on exactly as complex_sin and complex_cos would.
struct ExpPair {
  Complex plus, minus;
};
ExpPair exp_pair(const Complex& z) {
  return {complex_exp({-z.im, z.re}), complex_exp({z.im, -z.re})};
}
Complex sin_of(const ExpPair& e) {
  Complex r = e.plus;
  complex_sub(r, e.minus);
  complex_div(r, {0, 2});
  return r;
}
Complex cos_of(const ExpPair& e) {
  Complex r = e.plus;
  complex_add(r, e.minus);
  complex_div(r, {2, 0});
  return r;
}

}  // namespace

Complex complex_sin(const Complex& z) {
  return sin_of(exp_pair(z));
}

Complex complex_cos(const Complex& z) {
  return cos_of(exp_pair(z));
}

Complex complex_tan(const Complex& z) {
  const ExpPair e = exp_pair(z);
  Complex r = sin_of(e);
  complex_div(r, cos_of(e));
  return r;
}

Complex complex_cot(const Complex& z) {
  const ExpPair e = exp_pair(z);
  Complex r = cos_of(e);
  complex_div(r, sin_of(e));
  return r;
}

}  // namespace zarvo::effects::electro
