#pragma once
// A validating UTF-8 decoder: overlong forms, surrogates, code points above U+10FFFF, stray
// continuation bytes and cut sequences are rejected byte by byte, each rejected byte giving
// U+FFFD, so a name that is not UTF-8 can still be shown (and never decodes to "/").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The code points of bytes; invalid bytes become U+FFFD, one each.
std::vector<std::uint32_t> DecodeUtf8(std::string_view bytes);
// True when every byte of bytes belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view bytes);
// Whether bytes read as a single-byte code page are really UTF-8 text: bytes over 127, all of
// them in valid sequences (plain ASCII is no evidence either way).
bool LooksLikeUtf8(std::string_view bytes);
// Appends the UTF-8 form of a code point (surrogates and values above U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, std::uint32_t codePoint);
// bytes with every invalid byte replaced by the UTF-8 form of U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);
