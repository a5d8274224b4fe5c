#include "util/PhotoLibrary.h"

#include "PictureWriter.h"

#include <random>
#include <string>
#include <vector>

namespace qvtest {

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Jpeg(const qv::Bitmap& picture, int quality)
{
    qvtools::JpegOptions options;
    options.quality = quality;
    return qvtools::EncodeJpeg(picture, options);
}

std::vector<std::uint8_t> Gif(const qv::Bitmap& picture)
{
    qvtools::GifImage image;
    image.image = qvtools::Quantized(picture);
    return qvtools::EncodeGif(image.image.width, image.image.height, image.image.palette, {image});
}

} // namespace

void WritePhotoLibrary(const fs::path& top)
{
    const auto Put = [&](const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = top / relative;
        fs::create_directories(p.parent_path());
        qvtools::WriteFile(p.string(), bytes);
    };
    using namespace qvtools;
    const std::string collection = "Photos/Collection/";
    const std::string standard = "Photos/Standard/";
    const std::string inbox = "Inbox/";

    // A hazy harbour: re-encoded, resized, as BMP and GIF, and an exact copy where no scan goes.
    const qv::Bitmap harbour = SmoothPicture(1600, 1200, 11);
    const auto harbourJpeg = Jpeg(harbour, 90);
    Put(collection + "2019/harbour.jpg", harbourJpeg);
    Put(standard + "harbour_small.jpg", Jpeg(Resized(harbour, 800, 600), 85));
    Put(inbox + "harbour.bmp", EncodeBmp(Resized(harbour, 800, 600)));
    Put(inbox + "harbour.gif", Gif(Resized(harbour, 400, 300)));
    Put(inbox + "camera/DSC01234.JPG", Jpeg(harbour, 40));
    Put(standard + "Deep/harbour_deep.jpg", harbourJpeg);

    // A grainy forest: scanned in a thin white frame, and an exact copy.
    const qv::Bitmap forest = PhotoLikePicture(1024, 768, 22);
    const auto forestJpeg = Jpeg(forest, 88);
    Put(collection + "2019/forest.jpg", forestJpeg);
    Put(standard + "forest_framed.bmp", EncodeBmp(Framed(forest, 6, Rgb{255, 255, 255})));
    Put(inbox + "forest copy.jpg", forestJpeg);

    // An upright portrait: in black and white for the web (progressive, low quality) and as GIF.
    const qv::Bitmap portrait = SmoothPicture(600, 900, 33);
    Put(collection + "2020/portrait.jpg", Jpeg(portrait, 92));
    JpegOptions web;
    web.quality = 50;
    web.grey = true;
    web.progressive = true;
    Put(standard + "portrait_bw.jpg", EncodeJpeg(portrait, web));
    Put(inbox + "portrait.gif", Gif(portrait));

    // A small meadow: as BMP, and an exact copy.
    const qv::Bitmap meadow = PhotoLikePicture(400, 300, 44);
    const auto meadowJpeg = Jpeg(meadow, 90);
    Put(collection + "meadow.jpg", meadowJpeg);
    Put(standard + "meadow.bmp", EncodeBmp(meadow));
    Put(inbox + "草地 (2).jpg", meadowJpeg);

    // A street scene kept in a standard folder, resized in the inbox.
    const qv::Bitmap street = PhotoLikePicture(1280, 720, 55);
    Put(standard + "street.jpg", Jpeg(street, 90));
    Put(inbox + "street_resized.jpg", Jpeg(Resized(street, 960, 540), 80));

    // Two shots of a burst: nearly the same picture, numbered as a series.
    qv::Bitmap burst = SmoothPicture(800, 600, 66);
    Put(collection + "2020/IMG_0001.jpg", Jpeg(burst, 90));
    for (int y = 60; y < 120; ++y)
        for (int x = 640; x < 700; ++x)
            if ((x - 670) * (x - 670) + (y - 90) * (y - 90) < 900)
                burst.setPixel(x, y, 20, 20, 30);
    Put(inbox + "camera/IMG_0002.jpg", Jpeg(burst, 90));

    // Pictures that resemble nothing else.
    Put(collection + "kitchen.jpg", Jpeg(PhotoLikePicture(800, 600, 77), 90));
    Put(standard + "snow.jpg", Jpeg(SmoothPicture(640, 480, 88), 90));
    Put(standard + "logo.gif", Gif(SmoothPicture(300, 300, 111)));
    Put(inbox + "garden.jpg", Jpeg(PhotoLikePicture(1200, 900, 99), 75));

    // Other files: two pairs with the same content, and one of its own.
    const auto readme = Bytes("Holiday 2019: harbour, forest and the meadow behind the house.\n");
    Put(collection + "readme.txt", readme);
    Put(inbox + "readme copy.txt", readme);
    const auto notes = Bytes("Street photos, printed in A4.\n");
    Put(standard + "notes.txt", notes);
    Put(inbox + "notes.txt", notes);
    Put(inbox + "todo.txt", Bytes("sort the inbox\n"));

    // Damaged files: a JPEG cut inside its header, garbage, an empty GIF, a folder named x.jpg.
    Put(inbox + "camera/truncated.jpg", std::vector<std::uint8_t>(harbourJpeg.begin(), harbourJpeg.begin() + 150));
    std::mt19937 random(7);
    std::vector<std::uint8_t> garbage(4096);
    for (std::uint8_t& b : garbage)
        b = static_cast<std::uint8_t>(random());
    Put(inbox + "camera/garbage.jpg", garbage);
    Put(inbox + "camera/empty.gif", {});
    Put(inbox + "camera/x.jpg/inside.txt", Bytes("a folder is no picture\n"));
}

} // namespace qvtest
