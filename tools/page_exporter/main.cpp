// nocarrier-page-export: looks at the pages outside the program.
//
//   nocarrier-page-export raw PAGE FILE         the 4000-byte image, as the text buffer holds it
//   nocarrier-page-export png PAGE FILE         the page as the window shows it, 736x416
//   nocarrier-page-export contact-sheet DIR     DIR/contact-sheet.png with all 15 pages, and
//                                               DIR/pages/<name>.png for each of them
//   nocarrier-page-export icon SIZE FILE        the program's icon, SIZE x SIZE pixels
//
// PAGE is 0-14, a source name (title, menu, tour3, ...), a PageId name (MenuPage, ...), or a
// .page file, which is read and checked as the page compiler would.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/page_list.h"
#include "platform/host/picture/vga_font.h"
#include "platform/host/picture/vga_renderer.h"
#include "tools/page_exporter/app_icon.h"
#include "tools/page_exporter/contact_sheet.h"
#include "tools/page_exporter/page_frame.h"
#include "tools/page_exporter/page_selection.h"

namespace {

namespace exporter = tools::page_exporter;
namespace picture = platform::host::picture;

int Usage() {
  std::cerr << "usage: nocarrier-page-export raw PAGE FILE\n"
               "       nocarrier-page-export png PAGE FILE\n"
               "       nocarrier-page-export contact-sheet DIR\n"
               "       nocarrier-page-export icon SIZE FILE\n"
               "PAGE: 0-14, a name such as menu or TourPage3, or a .page file\n";
  return 2;
}

picture::Image Render(const pages::PageImage& page) {
  // A frame holds a long list of DAC changes: too big for the stack.
  auto frame = std::make_unique<platform::machine::Frame>();
  exporter::BuildPageFrame(page, *frame);
  picture::Image image;
  picture::RenderFrame(*frame, image);
  return image;
}

int ExportRaw(std::string_view selection, const char* path) {
  const auto page = exporter::SelectPage(selection);
  if (!page) return 1;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(page->data()), static_cast<std::streamsize>(page->size()));
  out.close();
  if (!out) {
    std::cerr << path << ": cannot write\n";
    return 1;
  }
  return 0;
}

int ExportPng(std::string_view selection, const char* path) {
  const auto page = exporter::SelectPage(selection);
  if (!page) return 1;
  return picture::WritePng(path, Render(*page)) ? 0 : 1;
}

int ExportContactSheet(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory / "pages", error);
  if (error) {
    std::cerr << (directory / "pages").string() << ": " << error.message() << '\n';
    return 1;
  }
  std::vector<picture::Image> images;
  std::vector<std::string> labels;
  for (const auto& page : pages::kPageList) {
    const auto name = std::string(page.source_name);
    images.push_back(Render(pages::PageStore[page.id]));
    labels.push_back(std::to_string(page.id) + "  " + std::string(page.display_name) + "  (" + name + ".page)");
    const auto path = (directory / "pages" / (name + ".png")).string();
    if (!picture::WritePng(path.c_str(), images.back())) return 1;
  }
  const auto sheet = exporter::ComposeContactSheet(images, labels);
  const auto path = (directory / "contact-sheet.png").string();
  return picture::WritePng(path.c_str(), sheet) ? 0 : 1;
}

int ExportIcon(const std::string& size_text, const char* path) {
  const int size = std::atoi(size_text.c_str());
  if (size < 16 || size > 1024 || std::to_string(size) != size_text) {
    std::cerr << "icon: SIZE is a number of pixels from 16 to 1024, not " << size_text << '\n';
    return 2;
  }
  return picture::WritePng(path, exporter::DrawAppIcon(Render(pages::PageStore[pages::TitlePage]), size)) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string_view command = argv[1];
  try {
    if (command == "raw" && argc == 4) return ExportRaw(argv[2], argv[3]);
    if (command == "png" && argc == 4) return ExportPng(argv[2], argv[3]);
    if (command == "contact-sheet" && argc == 3) return ExportContactSheet(argv[2]);
    if (command == "icon" && argc == 4) return ExportIcon(argv[2], argv[3]);
  } catch (const picture::FontUnavailable& unavailable) {
    std::cerr << unavailable.what() << '\n';
    return 1;
  }
  return Usage();
}
