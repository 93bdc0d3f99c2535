// The released C# declarations against the library, under Mono: a wrong signature or calling
// convention shows as a wrong value. Arguments: what GetAntRSSI(0) measures on this machine (a
// number, or "untouched" when there is no adapter) and what Wlan_Connect("QUENTAR-TEST") returns.
using System;
using Quentar;

static class QuentarTest
{
    static int failures;

    static void Expect(string what, object expected, object actual)
    {
        if (Equals(expected, actual))
            return;
        Console.WriteLine("{0}: expected {1}, got {2}", what, expected, actual);
        ++failures;
    }

    static int Main(string[] args)
    {
        bool adapter = args[0] != "untouched";
        int expectedRssi = adapter ? int.Parse(args[0]) : unchecked((int)0xDEADBEEF);
        int expectedConnect = int.Parse(args[1]);

        int value = unchecked((int)0xDEADBEEF);
        Expect("GetAntRSSI(0) returns", 1, NativeMethods.GetAntRSSI(0, ref value));
        Expect("GetAntRSSI(0) result", expectedRssi, value);

        foreach (ushort antenna in new ushort[] { 0, 1 }) {
            Measurement measured = Station.Measure(antenna);
            Expect("Measure(" + antenna + ").Antenna", (int)antenna, measured.Antenna);
            Expect("Measure(" + antenna + ").AdapterFound", adapter, measured.AdapterFound);
        }
        if (adapter)
            Expect("Measure(0).RssiDbm", expectedRssi, Station.Measure(0).RssiDbm);

        Expect("Wlan_Connect(\"QUENTAR-TEST\")", expectedConnect, NativeMethods.Wlan_Connect("QUENTAR-TEST"));
        Expect("Station.Connect(\"QUENTAR-TEST\")", expectedConnect == 1, Station.Connect("QUENTAR-TEST"));
        Expect("Wlan_Disconnect()", 1, NativeMethods.Wlan_Disconnect());

        Console.WriteLine(failures == 0 ? "C# declarations: every call as expected" : "C# declarations: FAILED");
        return failures == 0 ? 0 : 1;
    }
}
