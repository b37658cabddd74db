// The program as a user reaches it, on the headless screen: a photo opened
// or a picture made with File > New, each in its own window; the drawing
// tools chosen as their tool-bar buttons choose them and driven by the
// pointer over the picture's window; modes chosen from the mode selector's
// pop-up; the menus' commands; the tool bar's Fix; and Ctrl+Z through the
// image control panel's global key, wherever the pointer is.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image/qz_image.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace qztest::journey {

enum class Tool { Freehand, Line, Rectangle, Ellipse, Fill, Crop, Text };

// What the active picture shows: its size, its layers and its composed pixels.
struct Picture {
  int32_t width = 0, height = 0;
  int layers = 0;
  std::vector<uint8_t> rgb;  // R, G and B of each pixel, row by row
  bool operator==(const Picture&) const = default;
};

// How many pixels of the two differ (every pixel of the larger when the sizes do).
int64_t PixelsApart(const Picture& a, const Picture& b);

using PicturePoint = std::pair<int32_t, int32_t>;

// The keys of the modes the selector's pop-up offers the journey.
const std::vector<std::string>& OfferedModes();

class JourneyProgram {
 public:
  JourneyProgram();
  ~JourneyProgram();
  JourneyProgram(const JourneyProgram&) = delete;
  JourneyProgram& operator=(const JourneyProgram&) = delete;

  // A photo of width x height opened in its window and made the active picture.
  bool OpenPhoto(int32_t width, int32_t height);
  // File > New, its requester answered with OK as it comes up (its
  // defaults start from the active picture's size); the new picture is the
  // active one from then on, the one before it is closed.
  bool NewPicture();
  Qz_Image* Document() const { return document_; }

  // Waits until the picture's window, its thread and its view have done
  // everything the steps so far caused.
  void Settle();
  Picture Shown();
  uint32_t UndoSteps();
  uint32_t RedoSteps();

  // The tool's button on the tool bar.
  void ChooseTool(Tool tool);
  // The first button pressed at the first point, the pointer moved through
  // the others and let go at the last (picture coordinates; any may lie
  // off the picture).
  void Drag(const std::vector<PicturePoint>& path);
  void Click(PicturePoint at);
  // Keys typed with the pointer where it is.
  void Type(const std::string& text);
  // The window timer's tick (what a text box waits for to draw).
  void Tick();
  // The Crop button of the crop tool's page.
  void PressCrop();
  // A mode chosen in the mode selector's pop-up, by its key.
  void ChooseMode(const std::string& key);
  // The mode the selector shows, and the one the active layer paints with.
  std::string ModeShown();
  std::string ModePainting();
  // A menu command by its id, as the menu bar runs it.
  void Menu(uint16_t command);
  // The tool bar's Fix button.
  void Fix();
  // The current colour (0x00BBGGRR), as the palette sets it.
  void SetColour(uint32_t colour);
  // The pointer to a point of the screen: over the picture, its window's
  // frame, another window or the empty desktop.
  void PointerToScreen(int32_t x, int32_t y);
  void PointerToPicture(PicturePoint at);
  // Ctrl+Z, typed where the pointer is.
  void UndoKey();
  // Edit > Redo.
  void Redo();

 private:
  Qz_Object* ToolObject(Tool tool) const;
  Qz_Object* ViewWindow() const;
  bool WaitUntilShown(Qz_Image* image);
  void CloseDocument(Qz_Image* image);

  UiHarness ui_;
  TempDir dir_;
  Qz_Object* selectorWindow_ = nullptr;
  Qz_Object* selectorPopUp_ = nullptr;
  Qz_Object* controlPanel_ = nullptr;
  Qz_Object* media_ = nullptr;
  std::vector<Qz_Object*> tools_;
  std::vector<Qz_Object*> modeItems_;  // the pop-up's choices, kept while the selector lives
  Qz_Image* document_ = nullptr;
  int photos_ = 0;
};

}  // namespace qztest::journey
