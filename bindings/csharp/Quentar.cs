// QUENTAR from .NET: the declarations of the library's three functions, and a small wrapper that
// tells "no adapter" apart from a measured value. Add this file to the test program's project and
// put the DLLs beside the program: QUENTAR.dll for a 32-bit (x86) process; for a 64-bit one (x64, or
// AnyCPU on a 64-bit Windows) QUENTAR64.dll with the QUENTAR.dll and quentar.exe of bin/x64. The
// choice is made at run time (Environment.Is64BitProcess), so one AnyCPU build works in both.
using System;
using System.Runtime.InteropServices;

namespace Quentar
{
    // The exports as they are: the C calling convention, the network name as an ANSI string, the
    // measured value by reference so that a value the library left alone stays visible.
    public static class NativeMethods
    {
        // QUENTAR.dll on Windows; libquentar.so under Mono on Linux.
        public const string Library = "quentar";
        // The bridge a 64-bit process on Windows loads: the same functions, carried out by QUENTAR.dll.
        public const string Bridge = "QUENTAR64";

        static readonly bool UseBridge =
            Environment.Is64BitProcess && Environment.OSVersion.Platform == PlatformID.Win32NT;

        public static int GetAntRSSI(ushort antenna, ref int result)
        {
            return UseBridge ? Bridged.GetAntRSSI(antenna, ref result) : Direct.GetAntRSSI(antenna, ref result);
        }

        public static int Wlan_Connect(string name)
        {
            return UseBridge ? Bridged.Wlan_Connect(name) : Direct.Wlan_Connect(name);
        }

        public static int Wlan_Disconnect()
        {
            return UseBridge ? Bridged.Wlan_Disconnect() : Direct.Wlan_Disconnect();
        }

        static class Direct
        {
            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int GetAntRSSI(ushort antenna, ref int result);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi,
                       BestFitMapping = false, ThrowOnUnmappableChar = true)]
            public static extern int Wlan_Connect([MarshalAs(UnmanagedType.LPStr)] string name);

            [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
            public static extern int Wlan_Disconnect();
        }

        static class Bridged
        {
            [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)]
            public static extern int GetAntRSSI(ushort antenna, ref int result);

            [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Ansi,
                       BestFitMapping = false, ThrowOnUnmappableChar = true)]
            public static extern int Wlan_Connect([MarshalAs(UnmanagedType.LPStr)] string name);

            [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)]
            public static extern int Wlan_Disconnect();
        }
    }

    public struct Measurement
    {
        public int Antenna;
        public bool AdapterFound;
        public int RssiDbm; // meaningful only when AdapterFound

        public override string ToString()
        {
            return AdapterFound ? string.Format("antenna {0}: {1} dBm", Antenna, RssiDbm)
                                : string.Format("antenna {0}: no supported adapter", Antenna);
        }
    }

    public static class Station
    {
        // GetAntRSSI leaves its result alone when no adapter is found: a value that survives two
        // calls with different values in place was never written.
        static readonly int[] Untouched = { unchecked((int)0xDEADBEEF), 0x5EED5EED };

        // Measures antenna 0 or 1: 0.45 s on device 0x002A, 0.65 s on 0x001C, 0.95 s on 0x002B.
        public static Measurement Measure(ushort antenna)
        {
            foreach (int untouched in Untouched) {
                int value = untouched;
                NativeMethods.GetAntRSSI(antenna, ref value);
                if (value != untouched)
                    return new Measurement { Antenna = antenna, AdapterFound = true, RssiDbm = value };
            }
            return new Measurement { Antenna = antenna, AdapterFound = false };
        }

        // Connects the wireless interface to the open network (up to about six seconds); true when connected.
        public static bool Connect(string network)
        {
            return NativeMethods.Wlan_Connect(network) == 1;
        }

        public static void Disconnect()
        {
            NativeMethods.Wlan_Disconnect();
        }
    }
}
