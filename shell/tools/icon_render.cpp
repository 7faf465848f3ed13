// Build-time tool: renders an image (the portal's SVG logo) as a square PNG of each given size.
// Usage: tavrel-icon-render SOURCE OUTPUT_DIR SIZE... (writes OUTPUT_DIR/SIZExSIZE.png)
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: tavrel-icon-render SOURCE OUTPUT_DIR SIZE...\n";
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::cerr << "bad size: " << argv[i] << "\n";
      return 2;
    }
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(argv[1], size, size, FALSE, &error);
    if (!pixbuf) {
      std::cerr << argv[1] << ": " << (error ? error->message : "cannot be read") << "\n";
      return 1;
    }
    const std::string path = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
    const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
      std::cerr << path << ": " << (error ? error->message : "cannot be written") << "\n";
      return 1;
    }
  }
  return 0;
}
