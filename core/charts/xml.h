// A small streaming XML tokenizer for the catalogue. It checks well-formedness (tags nest,
// names and attributes are well formed, UTF-8 is valid, the document is complete) and hands
// out events. Entities are never expanded: the five predefined references give their
// character, numeric references their code point, and any other reference nothing.
#pragma once

#include <string>
#include <string_view>

#include "base/base.h"

namespace navorin::charts {

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start_tag(std::string_view name) = 0;
  virtual void end_tag(std::string_view name) = 0;
  // Character data, in pieces; a reference arrives as its own piece (empty for an unknown
  // named entity).
  virtual void text(std::string_view piece) = 0;
};

// Returns the first well-formedness error, with its line.
Result<void> tokenize_xml(std::string_view doc, XmlHandler& handler);

}  // namespace navorin::charts
