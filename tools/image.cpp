#include "tools/image.h"

namespace selfdoc {

std::vector<uint8_t> build_image(uint8_t text_attr, uint8_t status_attr, uint8_t highlight_attr,
                                 const std::string& title, const std::string& body)
{
    std::vector<uint8_t> image = {0, 0, 0, 0, text_attr, status_attr, highlight_attr};
    image.insert(image.end(), title.begin(), title.end());
    image.push_back(0);
    image.insert(image.end(), body.begin(), body.end());
    image.push_back(0);
    if ((image.size() - 4) % 2) image.push_back(0);
    size_t words = (image.size() - 4) / 2;
    uint16_t sum = 0;
    for (size_t i = 4; i < image.size(); i += 2) sum = static_cast<uint16_t>(sum + (image[i] | image[i + 1] << 8));
    image[0] = static_cast<uint8_t>(sum);
    image[1] = static_cast<uint8_t>(sum >> 8);
    image[2] = static_cast<uint8_t>(words);
    image[3] = static_cast<uint8_t>(words >> 8);
    return image;
}

}  // namespace selfdoc
