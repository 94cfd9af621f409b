// The settings shared by consecutive characters of a text sprite: colour and
// face overrides, fixed pitch, line gap, font sets, alignment and reveal.
#pragma once

#include <cstdint>
#include <string>

#include "framework/component/vela_guid.h"
#include "framework/fonts/font.h"

enum VelaTextAttribFlag : int32_t {
  kAttribBodyColor = 0x01,  // the body text takes the override colours
  kAttribRubyColor = 0x02,  // the ruby takes the override colours
  kAttribBodyFace = 0x04,   // the body text takes the face and size below
  kAttribRubyFace = 0x08,
};

enum VelaTextAlign : int32_t {
  kAlignLeft = 1,
  kAlignCenter = 2,
  kAlignRight = 3,
};

struct VelaTextAttrib {
  int32_t flags = 0;
  int32_t pitch = 0;     // fixed advance in pixels, 0 = proportional
  int32_t line_gap = 0;  // extra space below a line
  VelaGUID body_font_set;
  VelaGUID ruby_font_set;
  std::string body_face;
  std::string ruby_face;
  int32_t alignment = kAlignLeft;
  int32_t speed = 0;  // reveal: ms per 20 pixels of advance
  int32_t fade = 0;   // reveal: fade-in of one character, ms
  VelaColor body_color;
  VelaColor body_color2;
  VelaColor ruby_color;
  VelaColor ruby_color2;
  int32_t body_size = 0;
  int32_t ruby_size = 0;

  bool operator==(const VelaTextAttrib&) const = default;

  // Following body text and ruby drawn in this one colour.
  void SetColor(VelaColor color) {
    flags |= kAttribBodyColor | kAttribRubyColor;
    body_color = body_color2 = ruby_color = ruby_color2 = color;
  }
};
