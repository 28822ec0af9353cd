#pragma once
// Tests that compare pictures of text pin the font files they were made
// with: a line "FAMILY SHA-256 FILE" for each face, kept beside the expected
// pictures, so that another font file fails with "font differs" rather than
// with a picture that differs everywhere.
#include <string>
#include <vector>

namespace tsukimi::testing {

// "FAMILY SHA-256 FILE" lines for the files the engine draws each family
// (UTF-8 names) with on this machine.
std::string FontPinLines(const std::vector<std::string>& families);

// Empty when `actual` pins the faces `expected` pins; otherwise
// "font differs: FILE".
std::string FontPinDifference(const std::string& expected, const std::string& actual);

} // namespace tsukimi::testing
