// The composition root: the program handed to the launcher, with the pages that begin the show's
// chapters (a document's chapter begins with the child program that opens it).

#include "app/program_sequence.h"
#include "pages/page_store.h"
#include "platform/host/run/launch.h"

namespace {

using platform::host::chapters::ChapterPage;

const ChapterPage kChapterPages[] = {
    {"Login", pages::PageStore[pages::LoginPage]},        {"Title", pages::PageStore[pages::TitlePage]},
    {"Introduction", pages::PageStore[pages::IntroPage]}, {"Menu", pages::PageStore[pages::MenuPage]},
    {"Tour 1", pages::PageStore[pages::TourPage1]},       {"Tour 2", pages::PageStore[pages::TourPage2]},
    {"Tour 3", pages::PageStore[pages::TourPage3]},       {"Tour 4", pages::PageStore[pages::TourPage4]},
    {"Tour 5", pages::PageStore[pages::TourPage5]},       {"Tour 6", pages::PageStore[pages::TourPage6]},
    {"Tour 7", pages::PageStore[pages::TourPage7]},       {"Tour 8", pages::PageStore[pages::TourPage8]},
    {"Tour 9", pages::PageStore[pages::TourPage9]},       {"Epilogue", pages::PageStore[pages::EpiloguePage]},
    {"Credits", pages::PageStore[pages::CreditsPage]},
};

}  // namespace

int main(int argc, char** argv) { return platform::host::run::Launch(argc, argv, &app::ProgramMain, kChapterPages); }
