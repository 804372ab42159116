// Every text reads against its background in the dark theme (see contrast.mjs).
import { walkTheme } from './contrast.mjs';

walkTheme('dark');
