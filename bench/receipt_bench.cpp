// Time to encode a typical counter receipt (about 20 printed lines) and to preview it.

#include "ui/printing/receipt/escpos_preview.h"
#include "ui/printing/receipt/receipt_encoder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vx::printing;

// 2025-12-15T11:03:09Z
constexpr vx::money::EpochMillis kNow = 1765796589000;

// A fixed sale, so that each pass encodes the same input. The total is the subtotal less the
// discount: 4276.5 - 100 = 4176.5.
ReceiptOrder typicalSale() {
  ReceiptOrder sale;
  sale.orderNumber = "OFF-7QX2PA";
  sale.createdAt = "2025-12-15T11:03:09Z";
  sale.customerFirstName = "Wanjiru";
  sale.customerLastName = "Kamau";
  sale.paymentMethod = "cash";
  sale.items = {
      {"Maize Flour 2kg", "", "", 2, 210},
      {"Kikoy Beach Towel", "Blue / Large", "", 1, 1250},
      {"Cooking Oil 5L", "", "", 1, 1450},
      {"Sugar 1kg", "", "", 3, 165.5},
  };
  sale.subtotal = 4276.5;
  sale.discount = 100;
  sale.total = 4176.5;
  sale.etimsQrUrl = "https://etims.kra.go.ke/v/ABC123";
  sale.etimsCuNumber = "KRACU0100000001";
  return sale;
}

ReceiptStore typicalStore() {
  ReceiptStore store;
  store.storeName = "Duka la Mama Njeri";
  store.phone = "0712 345 678";
  store.taxId = "P051234567X";
  return store;
}

// The sale, the store and the options are built before the loop, so only encodeReceipt and the
// release of its result are timed. The clock value passed in is the constant kNow, not the current
// time.
void BM_EncodeReceipt(benchmark::State& state) {
  const ReceiptOrder sale = typicalSale();
  const ReceiptStore store = typicalStore();
  ReceiptOptions options;
  // The paper width comes from the benchmark's argument: 58 in one run, 80 in the other.
  options.paperWidth = static_cast<int>(state.range(0));
  options.openDrawer = true;
  // Declared outside the loop because each receipt is gone at the end of its pass; the counter
  // reports the size of the last one.
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto receipt = encodeReceipt(sale, store, options, kNow);
    bytes = receipt.size();
    benchmark::DoNotOptimize(receipt);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeReceipt)->Arg(58)->Arg(80)->Unit(benchmark::kMicrosecond);

void BM_PreviewReceipt(benchmark::State& state) {
  ReceiptOptions options;
  // Encoded once, ahead of the loop, so that the preview's time holds no encoding. The options
  // keep their defaults here, unlike the encoding benchmark, which sets the width and opens the
  // drawer.
  const auto receipt = encodeReceipt(typicalSale(), typicalStore(), options, kNow);
  for (auto _ : state) {
    auto html = escposToHtml(receipt);
    benchmark::DoNotOptimize(html);
  }
}
BENCHMARK(BM_PreviewReceipt)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
