#!/usr/bin/python3
"""Writes nmea-synthetic.nmea: sentences of the kinds the real logs lack (or hold only with
empty fields), with their checksums, for the comparison with Signal K.

    make_nmea_synthetic.py > tests/marine/nmea-synthetic.nmea
"""
BODIES = [
    'IIHDM,123.4,M', 'IIHDM,0.0,M', 'IIHDM,359.9,M',
    'TIROT,-3.5,A', 'TIROT,12.25,A', 'TIROT,0.0,A',
    'IIRSA,10.5,A,,V', 'IIRSA,-35.0,A,-34.5,A',
    'IIRPM,E,2,1500.5,12.5,A', 'IIRPM,S,1,900,,A', 'IIRPM,E,1,-600,,A',
    'WIMDA,29.92,I,1.0132,B,21.5,C,14.2,C,65.5,,12.5,C,270.5,T,268.5,M,12.5,N,6.4,M',
    'WIMDA,30.01,I,,B,-3.5,C,2.0,C,100.0,,-5.0,C,10.0,T,8.0,M,,N,12.0,M',
    'IIVDR,10.5,T,12.5,M,1.5,N', 'IIVDR,359.0,T,1.0,M,0.2,N',
    'SDDBS,20.0,f,6.1,M,3.3,F', 'SDDBK,10.0,f,3.0,M,1.6,F', 'SDDBT,33.0,f,,M,,F', 'SDDBT,,f,,M,2.5,F',
    'SDDPT,5.3,-0.4,100', 'SDDPT,12.0,1.5',
    'GPZDA,201530.25,04,07,2002,-03,30', 'GPZDA,000000,01,01,2000,00,00', 'GPZDA,235959.999,31,12,1999,,',
    'GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E',
    'GPRMC,225446.33,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E,A',
    'GPVTG,054.7,T,034.4,M,,N,010.2,K', 'GPVTG,,T,,M,005.5,N,,K,D',
    'WIMWV,270.0,T,10.0,M,A', 'WIMWV,45.0,R,36.0,K,A', 'WIMWV,180.0,R,20.0,S,A', 'WIMWV,10.0,R,5.0,N,V',
    'WIMWD,90.0,T,88.0,M,,N,7.5,M',
    'IIVHW,,T,,M,,N,11.0,K', 'IIVLW,1234.56,N,12.34,N',
    'HCHDT,359.9,T', 'HCHDG,98.3,0.5,W,12.6,W', 'IIMTW,-1.5,C',
    'GPGLL,4916.45,N,12311.12,W,225444,A,A', 'GPGLL,0000.00,S,00000.00,W,000000,A',
    'GPGGA,002153.000,3342.6618,N,11751.3858,W,1,10,1.2,27.0,M,-34.2,M,,0000',
]


def main():
    for b in BODIES:
        c = 0
        for ch in b:
            c ^= ord(ch)
        print('$%s*%02X' % (b, c))


main()
