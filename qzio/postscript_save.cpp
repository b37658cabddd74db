// Saving through the PostScript writer. The picture is placed from the
// header's own buffer, fitted or at the page's resolution, so a save placed
// by an object that was never handed that buffer still lands as the page says.
#include "qzio/postscript_save.h"

#include "qzio/codec_postscript.h"
#include "qzio/postscript_options.h"
#include "qzio/postscript_page.h"
#include "qzio/whole_file_format.h"

namespace qz::codec {

uint32_t savePostScript(const qzio::FormatCall& call, QZIO_Header* header) {
  const auto* object = static_cast<const qzio::PostScriptObject*>(call.state);
  PostScriptSettings settings = postScriptPage().settings(object && object->encapsulated);
  if (header->fileName) settings.title = header->fileName;
  return saveWholeFile(header, [&](uint32_t width, uint32_t height, uint32_t depth, PixelRows& rows,
                                   std::vector<uint8_t>& out) {
    return postScriptEncode(width, height, depth, rows, settings, out);
  });
}

}  // namespace qz::codec
