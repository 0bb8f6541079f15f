// The engine's exception classes; every error the engine raises derives from Exception.
#pragma once

#include <stdexcept>
#include <string>

// Base of every error the engine and the game raise; caught only by the handler dispatcher.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

#define GW_DECLARE_ERROR(Name) \
  class Name : public Exception { \
   public: \
    using Exception::Exception; \
  }

GW_DECLARE_ERROR(EStreamError);            // "Invalid stream format", truncated archives
GW_DECLARE_ERROR(EInvalidGraphic);         // "Bitmap image is not valid", "DIB is invalid", bad JPEG
GW_DECLARE_ERROR(EPictureCollectionError); // "Image '%s' not found", "%s cannot be initialized"
GW_DECLARE_ERROR(EWaveCollectionError);    // "Wave '%s' not found"
GW_DECLARE_ERROR(EWaveError);              // "Wave is invalid"
GW_DECLARE_ERROR(ESpriteError);            // "Index of the list exceeds the range. (%d)"
GW_DECLARE_ERROR(EDXDrawError);            // "Form not found", "Display mode cannot be changed (%dx%d %dbit)"
GW_DECLARE_ERROR(EDXSoundError);           // "Form not found", "%s cannot be made"
GW_DECLARE_ERROR(EDXInputError);           // "Form not found"
GW_DECLARE_ERROR(EInOutError);             // settings file input/output failures
GW_DECLARE_ERROR(EFOpenError);             // a file that cannot be opened
GW_DECLARE_ERROR(EListError);              // "List index out of bounds (%d)"

#undef GW_DECLARE_ERROR
