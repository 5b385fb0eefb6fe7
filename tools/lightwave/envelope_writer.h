// Writes LightWave envelope blocks and stand-alone ".env" files as LightWave lays them out; used by
// the sample-demo generator and as the fixture builder of the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::tools::lightwave {

// One "Key" line: value, time in seconds, span shape, then the six parameters in file order. For
// shapes 0 to 2 they are tension, continuity, bias, incoming tangent, outgoing tangent and 0; for
// shape 5 the incoming handle's time and value offsets, the outgoing handle's, then two more
// numbers (LightWave writes a tangent and 0 there).
struct KeyLine {
  float value = 0;
  float time = 0;
  int32_t shape = 0;
  float p[6] = {};
};

struct EnvelopeBlock {
  std::vector<KeyLine> keys;
  int32_t pre = 1;  // "Behaviors" codes; LightWave's default is constant on both sides
  int32_t post = 1;
};

// A one-key envelope holding `value` at time 0, as LightWave writes an unanimated channel.
EnvelopeBlock constant_envelope(float value);

// From `from` at time 0 to `to` at `seconds` in a straight line, then `post` ("Behaviors" code:
// 1 holds the last value).
EnvelopeBlock ramp_envelope(float from, float to, float seconds, int32_t post = 1);

// The shortest text that reads back as exactly `value`.
std::string format_float(float value);

// Appends one block, "{ Envelope" to "}", with LightWave's two-space indentation and a newline at
// the end.
void write_envelope_block(std::string& out, const EnvelopeBlock& envelope);

// The text of a ".env" file: the one block.
std::string envelope_file_text(const EnvelopeBlock& envelope);

}  // namespace zarvo::tools::lightwave
