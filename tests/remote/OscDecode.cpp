// liblo's own reader, for checking the answers the codec writes.
#include <lo/lo_lowlevel.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

std::string Decoded(std::vector<uint8_t> bytes) {
  const char* path = lo_get_path(bytes.data(), static_cast<ssize_t>(bytes.size()));
  int result = 0;
  lo_message message = lo_message_deserialise(bytes.data(), bytes.size(), &result);
  if (path == nullptr || message == nullptr) return "(unreadable)";
  std::string text = path;
  const char* types = lo_message_get_types(message);
  lo_arg** argv = lo_message_get_argv(message);
  for (int i = 0; types[i] != '\0'; ++i) {
    char value[64] = "";
    switch (types[i]) {
      // The arguments are aligned to four bytes only: copied out, not read
      // through lo_arg.
      case 'i': {
        int32_t v;
        // lo_message_deserialise has already put the numbers in the machine's byte order, so no
        // swap is needed.
        std::memcpy(&v, argv[i], 4);
        std::snprintf(value, sizeof value, "%d", v);
        break;
      }
      case 'f': {
        float v;
        std::memcpy(&v, argv[i], 4);
        // Minus infinity comes out as "-inf" and 1.5 as "1.5", the forms the expected answers are
        // written in.
        std::snprintf(value, sizeof value, "%g", v);
        break;
      }
      case 's':
        // Appended directly, past the 64-byte buffer, so a long string is not cut; the continue
        // skips the shared append below.
        text += " '" + std::string(reinterpret_cast<const char*>(argv[i])) + "'";
        continue;
      // T and F have no bytes of their own, so the tag itself is shown, as in "/jingler/locked T".
      default:
        std::snprintf(value, sizeof value, "%c", types[i]);
        break;
    }
    text += std::string(" ") + value;
  }
  lo_message_free(message);
  return text;
}
