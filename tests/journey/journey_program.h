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
// Where the first of them lies and what each shows there, as "x,y: rrggbb for rrggbb".
std::string FirstApart(const Picture& a, const Picture& b);

// What a document shows, read as it is (the caller holds it still).
Picture PictureOf(const Qz_Image* document);

using PicturePoint = std::pair<int32_t, int32_t>;

// The keys of the modes the selector's pop-up offers the journey.
const std::vector<std::string>& OfferedModes();

class JourneyProgram {
 public:
  // Pictures are composited in strips of at least stripPixels pixels on
  // the worker threads, as a big picture's are (0: as the program cuts them
  // already).
  explicit JourneyProgram(int32_t stripPixels = 0);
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
  // Whether a mode chosen for the active layer waits for its fix, its
  // options set on it reaching no paint until then.
  bool ModeWaits();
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

  // Another photo, loaded without a window as Secondary > Open loads one,
  // kept until the program goes.
  Qz_Image* LoadOtherPhoto(int32_t width, int32_t height);
  const std::vector<Qz_Image*>& OtherPhotos() const { return others_; }
  // The current layer's secondary image (none: detached), as the Image
  // Control's chooser sets it.
  void SetSecondary(Qz_Image* image);
  // An option of the mode the current paint layer shows in its panel, as
  // the panel's gadget sends it.
  void SetModeOption(uint32_t setter, int32_t value);
  // The current layer's transparency in percent, as its slider sets it.
  void SetTransparency(int32_t percent);
  // The layer made the current one, as the Image Control's chooser makes it.
  void ChooseLayer(Qz_Image* layer);
  // Image > Rotate: the requester's dial at degrees (anticlockwise), its
  // all-layers box as asked, answered with OK.
  void Rotate(int32_t degrees, bool allLayers);
  // Image > Add Space: the four margins typed in, answered with OK.
  void AddSpace(int32_t left, int32_t top, int32_t right, int32_t bottom);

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
  std::vector<Qz_Image*> others_;  // photos loaded without a window (documents all the same)
  int photos_ = 0;
  int32_t stripPixelsBefore_ = 0;  // 0: left as it was
};

}  // namespace qztest::journey
