// Frame capture (cl_avidemo): every second game frame the finished frame is
// saved to a numbered file in the base directory, 0000.jpg upward (or .bmp
// with cl_avimode 1). The picture is the game's own frame, read from the
// renderer, never the desktop around it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

// "0007", "12345": at least four digits.
std::string CaptureNumber(uint32_t n);
// Whether `name` is a capture's file name ("0007.jpg", "12345.bmp").
bool IsCaptureName(std::string_view name);
// Encoders of top-down RGB rows; false when the picture cannot be encoded.
bool EncodeBmp(const std::vector<uint8_t>& rgb, int w, int h, std::vector<uint8_t>& out);
bool EncodeJpeg(const std::vector<uint8_t>& rgb, int w, int h, std::vector<uint8_t>& out);

// Whether the frame now being finished is to be captured (cl_avidemo on
// and GameFrames even); the frame loop arms the renderer with it.
bool CaptureWanted(int game_frames);
// Saves one capture of the last presented frame.
void AviDemoCapture();
// The cl_avidemo command: capturing goes on or off; switched on, the
// captured pictures are numbered from `first_number`.
void ToggleAviDemo(int32_t first_number);

}  // namespace vrl
