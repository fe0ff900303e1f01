// What every reader of XML here needs before TinyXML sees a text: TinyXML's parser recurses once
// per element level, so a deeply nested document exhausts the stack. The depth is counted
// without trusting the text to be well formed, and the reader refuses a text nested deeper than
// its own limit.
#pragma once

#include <cstddef>

namespace xml {

// The deepest element nesting in the first size bytes of text: comments, CDATA, processing
// instructions and declarations are skipped, quoted attribute values are skipped inside tags,
// and a stray closing tag at the top does not count below zero. It may count too deep for odd
// input, never shallower than TinyXML nests.
int nestingDepth(const char* text, std::size_t size);

} // namespace xml
